#pragma once

#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/scene/ui/InputField.h"
#include "platform/scene/ui/Text.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KUI_Button.h"

namespace Kest {

// In prompt titles and bodies the eighth-note sign stands for a line break.
std::string ReplacePromptLineBreaks(std::string text);

// A panel that slides or fades in over a screen; tMainShow shown means open.
// An action given to Show is added to the main button's click, never swapped:
// every show with an action adds one more. Closing is left to the action or to
// a listener bound by the scene.
class KUI_PromptBase : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<platform::RichTextLabel> title;
    platform::Ref<KToggle> tMainShow;
    platform::Ref<KUI_TButton> mainButton;
    platform::Ref<platform::RichTextLabel> mainButtonText;

    virtual void Close();
    virtual void Show();
    virtual void SetButtonText(const std::string& _text);
    virtual void Show(const std::string& titleText);
    virtual void Show(const std::string& titleText, Action onMainButton);
    virtual void Show(const std::string& titleText, Action onMainButton, const std::string& _buttonText);
    virtual void Show(Action onMainButton);

    bool isOpen() const { return tMainShow && tMainShow->isOpen; }

protected:
    void Awake() override;
    void SetTitleText(const std::string& text);
    void AddMainAction(Action onMainButton);
};

class KUI_PromptMedium : public KUI_PromptBase {
public:
    using KUI_PromptBase::Show;
    platform::Ref<platform::RichTextLabel> content;

    virtual void Show(const std::string& titleText, const std::string& contentText);
    virtual void Show(const std::string& titleText, const std::string& contentText, Action onMainButton);

private:
    void SetContentText(const std::string& text);
};

// Shows a bar (tProgressBar's progress) while work goes on; opens itself when
// progress arrives while it is closed.
class KUI_ProgressPrompBase : public KUI_PromptBase {
public:
    using KUI_PromptBase::Show;
    bool autoClose = true;
    bool canCancel = false;
    platform::Ref<KToggle> tProgressBar;

    void Show() override;
    // Shown as given (no line-break marker).
    void SetTitle(const std::string& _title);
    void SetProgress(float newProgress);

private:
    void SetMainButtonPresent(bool present);
};

// Asks for a line of text; Submit (bound to the send button) hands it over.
class KUI_TextInputPrompt : public platform::Component {
public:
    using Selected = std::function<void(const std::string&)>;

    platform::Ref<platform::Text> titleText;
    platform::Ref<KUI_TButton> sendButton;
    platform::Ref<KToggle> showAnim;
    platform::Ref<platform::InputField> inputField;

    void Show(Selected onSelected);
    void Show(Selected onSelected, const std::string& Title);
    void Show(Selected onSelected, const std::string& Title, const std::string& suggestedName);
    void Submit();

    bool hasPendingCallback() const { return static_cast<bool>(pending_); }

protected:
    void Awake() override;

private:
    Selected pending_;
};

}  // namespace Kest

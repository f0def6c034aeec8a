#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/state/AVType.h"
#include "app/state/UIStrings.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class KToggle;

namespace platform {
class Canvas;
class GameObject;
class RichTextLabel;
}  // namespace platform

namespace Kest {
class KUI_ContentResize;
class KUI_TButton;
class KUI_TextInputPrompt;
}  // namespace Kest

namespace app {

// A star rating with an optional written review, handed out by the main
// scene's registry. The review is only logged: nothing is stored or sent.
class RateBox : public platform::Component {
public:
    using Action = std::function<void()>;

    platform::Ref<KToggle> boxShapeToggle;
    platform::Ref<KToggle> titleFadeToggle;
    platform::Ref<KToggle> boxScaleToggle;
    platform::Ref<KToggle> submitButtonFade;
    platform::Ref<Kest::KUI_TextInputPrompt> _KUItextInput;
    platform::Ref<platform::RichTextLabel> title;
    platform::Ref<platform::RichTextLabel> submitButtonText;
    std::string titleOffText;
    std::string titleOnText;
    // Its children are the star buttons, in order.
    platform::Ref<platform::GameObject> starContainer;
    std::vector<platform::Ref<Kest::KUI_TButton>> starButtons;
    std::vector<platform::Ref<KToggle>> starToggles;
    platform::Ref<platform::Canvas> mainCanvas;
    platform::Ref<Kest::KUI_ContentResize> contentResize;
    platform::Ref<Kest::KUI_ContentResize> contentResizeButtons;
    const std::string reviewText = Tr("rate.review");
    const std::string submitText = Tr("rate.submit");
    bool isReviewOpen = false;
    int starsPicked = -1;
    AVType trailType = AVType::NULL_;
    Action onClose;

    void InitBox();
    // Stars 0 to value shown, the rest hidden; a negative value hides all at once.
    void ShowStars(int value);
    void SetRateBoxData(AVType trail, Action close);
    void ShowBox();
    // The main button: opens the review, then sends it.
    void ReviewSubmitClick();
    void LeaveReviewSelected();
    void SubmitReview();
    // The second button: closes the review, then the box.
    void NotNowClicked();
    void CancelLeaveReview();
    void CloseBox();
    void ChangeSubmitButtonText(const std::string& newText);
    void ResetBox();

    // The review as typed.
    std::string ReviewText() const;

protected:
    void Start() override;

private:
    void SetTitle(const std::string& text);
};

}  // namespace app

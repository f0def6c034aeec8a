/*
 * Drives several kinds of prompt: texts and actions are set first, then a toggle shows the prompt.
 * The longer Show overloads store their own argument and pass the rest to a shorter one, ending in
 * the plain Show. The progress prompt opens itself on the first progress it is given, and the text
 * prompt holds one callback until Submit hands it the entered text.
 */
#include "toolkit/ui/KUI_Prompt.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace Kest {

std::string ReplacePromptLineBreaks(std::string text) {
    // U+266A in UTF-8.
    static const std::string marker = "\xE2\x99\xAA";
    // The three bytes of the marker become one newline, and the search resumes just after it. Two
    // markers in a row therefore give two line breaks.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1))
        text.replace(at, marker.size(), "\n");
    return text;
}

namespace {
void ReportMissing(const platform::Component* c, const char* what) {
    platform::Debug::LogError(std::string("Prompt ") + c->gameObject()->GetPath() + " has no " + what, c);
}
}  // namespace

// ---------------------------------------------------------------- KUI_PromptBase

void KUI_PromptBase::Awake() {
    if (tMainShow) tMainShow->QuickHide();
    else ReportMissing(this, "show toggle");
}

void KUI_PromptBase::Close() {
    if (tMainShow) tMainShow->Hide();
}

void KUI_PromptBase::Show() {
    if (tMainShow) tMainShow->Show();
    else ReportMissing(this, "show toggle");
}

void KUI_PromptBase::SetButtonText(const std::string& _text) {
    if (mainButtonText) mainButtonText->SetText(_text);
}

void KUI_PromptBase::SetTitleText(const std::string& text) {
    if (title) title->SetText(ReplacePromptLineBreaks(text));
}

void KUI_PromptBase::AddMainAction(Action onMainButton) {
    // An empty action is skipped, so the Show overloads accept one and still open the prompt.
    if (!onMainButton) return;
    if (mainButton) mainButton->onClick.AddListener(std::move(onMainButton));
    else ReportMissing(this, "main button for its action");
}

void KUI_PromptBase::Show(const std::string& titleText) {
    SetTitleText(titleText);
    Show();
}

void KUI_PromptBase::Show(const std::string& titleText, Action onMainButton) {
    // The action and texts are in place before the prompt starts to appear.
    AddMainAction(std::move(onMainButton));
    Show(titleText);
}

void KUI_PromptBase::Show(const std::string& titleText, Action onMainButton, const std::string& _buttonText) {
    AddMainAction(std::move(onMainButton));
    SetButtonText(_buttonText);
    Show(titleText);
}

void KUI_PromptBase::Show(Action onMainButton) {
    AddMainAction(std::move(onMainButton));
    Show();
}

// ---------------------------------------------------------------- KUI_PromptMedium

void KUI_PromptMedium::SetContentText(const std::string& text) {
    if (content) content->SetText(ReplacePromptLineBreaks(text));
}

void KUI_PromptMedium::Show(const std::string& titleText, const std::string& contentText) {
    SetContentText(contentText);
    Show(titleText);
}

void KUI_PromptMedium::Show(const std::string& titleText, const std::string& contentText, Action onMainButton) {
    SetContentText(contentText);
    Show(titleText, std::move(onMainButton));
}

// ---------------------------------------------------------------- KUI_ProgressPrompBase

void KUI_ProgressPrompBase::SetMainButtonPresent(bool present) {
    if (mainButton) mainButton->gameObject()->SetActive(present);
}

void KUI_ProgressPrompBase::Show() {
    // A prompt that cannot be cancelled starts without its button; SetProgress brings it back at
    // completion.
    SetMainButtonPresent(canCancel);
    // Emptied before showing, so the fill of an earlier run is not seen.
    if (tProgressBar) tProgressBar->QuickHide();
    KUI_PromptBase::Show();
}

void KUI_ProgressPrompBase::SetTitle(const std::string& _title) {
    // Unlike SetTitleText, this leaves line break markers as they are.
    if (title) title->SetText(_title);
}

void KUI_ProgressPrompBase::SetProgress(float newProgress) {
    // Opening comes first because Show empties the bar; the other order would lose the value just
    // set.
    if (!isOpen()) Show();
    if (tProgressBar) tProgressBar->ExecuteNoCallbacks(newProgress);
    // At 1 or more the prompt either closes itself or, without autoClose, shows its main button
    // even when canCancel is false.
    if (newProgress >= 1) {
        if (autoClose) Close();
        else SetMainButtonPresent(true);
    }
}

// ---------------------------------------------------------------- KUI_TextInputPrompt

void KUI_TextInputPrompt::Awake() {
    if (showAnim) showAnim->QuickHide();
}

void KUI_TextInputPrompt::Show(Selected onSelected) {
    // Replaces a callback still waiting from an earlier Show, which is then dropped without being
    // run.
    pending_ = std::move(onSelected);
    if (inputField) {
        // Earlier listeners are removed before the field is emptied, so they do not hear of that
        // change.
        inputField->onValueChanged.RemoveAllListeners();
        inputField->onValueChanged.AddListener([](std::string) {});
        inputField->SetText("");
    }
    if (showAnim) showAnim->Show();
}

void KUI_TextInputPrompt::Show(Selected onSelected, const std::string& Title) {
    if (titleText) titleText->SetText(Title);
    Show(std::move(onSelected));
}

void KUI_TextInputPrompt::Show(Selected onSelected, const std::string& Title, const std::string& suggestedName) {
    Show(std::move(onSelected), Title);
    // Set after the other Show, which empties the field and would wipe the suggestion.
    if (inputField) inputField->SetText(suggestedName);
}

void KUI_TextInputPrompt::Submit() {
    // The prompt is emptied and closed before the callback runs, so a callback
    // that asks again (shows the prompt with a new callback) is not undone.
    Selected callback = std::move(pending_);
    // A moved-from std::function has an unspecified content, so it is cleared explicitly. A second
    // Submit then finds no callback and only empties and hides the prompt.
    pending_ = nullptr;
    // Read before the field is emptied; without a field the callback receives an empty string.
    std::string text = inputField ? inputField->text() : std::string();
    if (inputField) inputField->SetText("");
    if (showAnim) showAnim->Hide();
    if (callback) callback(text);
}

}  // namespace Kest

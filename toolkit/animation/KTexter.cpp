/*
 * Types a string into a text label one character at a time, with an optional sound per character
 * and an optional event at the end. The public overloads gather their arguments into one
 * coroutine, which owns its copies and holds scene objects through references it can test after a
 * wait. StartTexter runs that coroutine on a given component and returns its handle.
 */
#include "toolkit/animation/KTexter.h"

#include <optional>
#include <vector>

#include "platform/core/Object.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Text.h"

namespace Kest {

namespace {

// Splits into code points so that a multi-byte letter is typed whole.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the sequence length. 0xC3 shifted right by 5 is 6, so it
        // starts a two-byte letter; a stray continuation byte matches no pattern and counts as 1.
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        // A broken sequence is typed byte by byte rather than swallowing what follows.
        for (size_t k = 1; k < n; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) n = 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Parameters are taken by value because the coroutine outlives the call that made it; a reference
// could dangle after the first wait.
platform::FrameTask TypeRoutine(std::string text, platform::Ref<platform::TextGraphic> label, float gapTime,
                                platform::Ref<platform::AudioSource> audio, std::shared_ptr<platform::AudioClip> clip,
                                std::optional<platform::KestEvent> onEnd, float startDelay) {
    if (!label) co_return;
    label->SetText("");
    co_await platform::WaitForSeconds(startDelay);
    for (const std::string& ch : Characters(text)) {
        // The label may have been destroyed during the wait. Typing then stops for good and onEnd
        // is not invoked.
        if (!label) co_return;
        label->SetText(label->text() + ch);
        if (clip)
            if (platform::AudioSource* a = audio.get()) a->PlayOneShot(clip);
        co_await platform::WaitForSeconds(gapTime);
    }
    // Comes after the gap that follows the last character. An empty text gets here right after the
    // start delay.
    if (onEnd) onEnd->Invoke();
}

// Turns the caller's optional pointer into a value the coroutine can keep, so the pointer need not
// stay valid while typing runs.
std::optional<platform::KestEvent> Copy(const platform::KestEvent* e) {
    if (!e) return std::nullopt;
    return *e;
}

}  // namespace

platform::FrameTask KTexter::Transition_IE(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                           const platform::KestEvent* On_End, float StartDelay) {
    return TypeRoutine(std::move(Text), _UIText, GapTime, nullptr, nullptr, Copy(On_End), StartDelay);
}

platform::FrameTask KTexter::Transition_IE(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                           platform::AudioSource* _Audio, std::shared_ptr<platform::AudioClip> Clip,
                                           const platform::KestEvent* On_End, float StartDelay) {
    return TypeRoutine(std::move(Text), _UIText, GapTime, _Audio, std::move(Clip), Copy(On_End), StartDelay);
}

platform::TaskHandle KTexter::StartTexter(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                          const platform::KestEvent* On_End, platform::Component* _This,
                                          float StartDelay) {
    // Without a component to run on, nothing is typed, On_End is not invoked and the handle
    // returned is empty.
    if (!_This) return {};
    return _This->StartCoroutine(Transition_IE(std::move(Text), _UIText, GapTime, On_End, StartDelay));
}

platform::TaskHandle KTexter::StartTexter(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                          platform::AudioSource* _Audio, std::shared_ptr<platform::AudioClip> Clip,
                                          const platform::KestEvent* On_End, platform::Component* _This,
                                          float StartDelay) {
    if (!_This) return {};
    return _This->StartCoroutine(
        Transition_IE(std::move(Text), _UIText, GapTime, _Audio, std::move(Clip), On_End, StartDelay));
}

}  // namespace Kest

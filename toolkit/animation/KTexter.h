#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"

namespace platform {
class AudioClip;
class AudioSource;
class TextGraphic;
}  // namespace platform

namespace Kest {

// Types a text into a label one character (UTF-8 code point) at a time. The
// label is emptied at once; after StartDelay each character is appended to
// whatever the label holds by then, GapTime apart, and On_End fires one gap
// after the last character. On_End may be none; its listeners are taken when
// the routine is built. The routine ends quietly when its host is deactivated
// or the label is destroyed.
class KTexter {
public:
    KTexter() = delete;

    static platform::TaskHandle StartTexter(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                            const platform::KestEvent* On_End, platform::Component* _This,
                                            float StartDelay = 0);
    // Plays Clip once on _Audio for every character typed (sounds may overlap).
    static platform::TaskHandle StartTexter(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                            platform::AudioSource* _Audio, std::shared_ptr<platform::AudioClip> Clip,
                                            const platform::KestEvent* On_End, platform::Component* _This,
                                            float StartDelay = 0);

    // The same routines, built but not started.
    static platform::FrameTask Transition_IE(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                             const platform::KestEvent* On_End, float StartDelay = 0);
    static platform::FrameTask Transition_IE(std::string Text, platform::TextGraphic* _UIText, float GapTime,
                                             platform::AudioSource* _Audio, std::shared_ptr<platform::AudioClip> Clip,
                                             const platform::KestEvent* On_End, float StartDelay = 0);
};

}  // namespace Kest

#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"
#include "platform/core/Object.h"
#include "platform/services/audio/AudioClip.h"
#include "platform/services/audio/AudioSource.h"
#include "platform/scene/ui/Text.h"

namespace Kest {

// A label that types its own text in letter by letter: the text it holds in
// the scene is kept when it is created, and the label starts empty.
class KUI_TypedText : public platform::Component {
public:
    float StartDelay = 0;
    float TypeSpeed = 0.1f;  // seconds per letter
    platform::KestEvent On_Start;
    platform::KestEvent On_Finished;
    // Played per letter on the audio source above, when set.
    std::shared_ptr<platform::AudioClip> _TypeSFX;

    // Starts over if it is already typing, so two runs never interleave.
    void Type();
    // Empties the label and stops any typing.
    void Clear();

    const std::string& text() const { return text_; }

protected:
    void Awake() override;

private:
    platform::Ref<platform::AudioSource> audio_;
    platform::Ref<platform::TextGraphic> label_;
    std::string text_;
    platform::TaskHandle typing_;
};

}  // namespace Kest

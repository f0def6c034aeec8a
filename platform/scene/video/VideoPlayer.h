#pragma once

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/services/render/Texture.h"

namespace platform {

class RawImage;

// Plays a video file: its pictures into a texture (shown by `targetRawImage`
// when set), its sound through the mixer. Prepare opens and reads ahead;
// prepareCompleted comes at the start of the next frame. Play before prepared
// prepares first. Pause keeps the place; Stop rewinds to the start. At the end
// loopPointReached is raised: a looping player goes on from the start, another
// stops on its last picture. The clock is the frame clock, so headless runs repeat.
class VideoPlayer : public Component {
public:
    VideoPlayer();
    ~VideoPlayer() override;

    // The clip: an absolute path, or one inside the content folder.
    std::string url;
    bool isLooping = false;
    bool playOnAwake = false;
    Ref<RawImage> targetRawImage;

    void Prepare();
    void Play();
    void Pause();
    void Stop();

    bool isPrepared() const { return prepared_; }
    bool isPlaying() const { return playing_; }
    double time() const { return time_; }  // seconds into the clip
    double length() const;                 // seconds; 0 until prepared
    int64_t frame() const { return frame_; }  // the picture shown, from 0; -1 before the first
    bool hasSound() const;
    const std::shared_ptr<Texture2D>& texture() const { return texture_; }

    Event<VideoPlayer*> prepareCompleted;
    Event<VideoPlayer*> loopPointReached;
    Event<VideoPlayer*, std::string> errorReceived;

protected:
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Decoder;
    bool Open();
    void ShowUpTo(double seconds);
    void Rewind();
    void StartSound();

    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<Texture2D> texture_;
    uint64_t channel_ = 0;
    bool prepared_ = false;
    bool announce_ = false;     // prepareCompleted owed at the next frame
    bool playWhenReady_ = false;
    bool playing_ = false;
    double time_ = 0;
    int64_t frame_ = -1;
};

}  // namespace platform

#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// The pictures of a video file in order, each converted to 8-bit RGB or RGBA,
// rows top-down. The video player shows them; a video file as the camera hands
// them to recognition. Decoded by the media module (libav).
class VideoFrames {
public:
    enum class Pixels { RGB, RGBA };
    // Pictures larger than this on either side are refused: a file may claim any size.
    static constexpr int kMaxSide = 4096;

    // None, with the reason in error, when the file holds no picture track this
    // build can decode and convert.
    static std::unique_ptr<VideoFrames> Open(const std::string& path, Pixels pixels, std::string* error = nullptr);
    virtual ~VideoFrames() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual double length() const = 0;       // seconds; 0 when the file does not say
    virtual double frameRate() const = 0;    // pictures a second; 0 when the file does not say
    virtual int64_t frameCount() const = 0;  // as the file declares it, or from its length; 0 when unknown

    // Decodes the next picture of this pass; false at its end.
    virtual bool Next() = 0;
    double time() const { return time_; }     // seconds of the picture decoded last
    int64_t index() const { return index_; }  // its number in this pass, from 0
    // The picture decoded last into `dst`, rows `stride` bytes apart.
    virtual void CopyTo(uint8_t* dst, int stride) const = 0;
    // Back before the first picture; false when the file cannot be read again.
    virtual bool Rewind() = 0;

protected:
    double time_ = 0;
    int64_t index_ = -1;
};

}  // namespace platform

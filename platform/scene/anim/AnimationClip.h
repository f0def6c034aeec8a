#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/AnimationCurve.h"
#include "platform/core/Object.h"
#include "platform/core/Vector.h"

namespace platform {

class Sprite;

enum class TransformProperty { LocalPosition, LocalEulerAngles, LocalScale };

// Keyframe curves for one transform property of one object below the animated
// one ("" is the animated object itself, "Arm/Hand" a descendant). Components
// without a curve keep the value the transform has.
struct TransformCurve {
    std::string path;
    TransformProperty property = TransformProperty::LocalPosition;
    std::optional<AnimationCurve> x, y, z;
};

// A flip-book: the sprite of a sprite renderer or UI image on the object at
// `path`, switched at each key's time and held until the next.
struct SpriteKey {
    float time = 0;
    std::shared_ptr<Sprite> sprite;
};
struct SpriteTrack {
    std::string path;
    std::vector<SpriteKey> keys;  // by time
    // The key shown at `time`: the last one at or before it (the first before any).
    const std::shared_ptr<Sprite>* At(float time) const;
};

// A call made when playback passes `time` (seconds into the clip): components on
// the animated object that implement AnimationEventReceiver get it.
struct AnimationEvent {
    float time = 0;
    std::string functionName;
    float floatParameter = 0;
    int intParameter = 0;
    std::string stringParameter;
};

class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

// An asset: what one animator state plays. Shared by std::shared_ptr.
class AnimationClip : public Object {
public:
    explicit AnimationClip(std::string name = "") : name_(std::move(name)) {}
    static std::shared_ptr<AnimationClip> Create(std::string name) { return std::make_shared<AnimationClip>(std::move(name)); }

    const std::string& name() const override { return name_; }
    bool loop = false;
    float frameRate = 60;

    // Seconds; the last key or event unless set.
    float length() const;
    void SetLength(float seconds) { length_ = seconds; }

    // Replaces the curve of one component (0 x, 1 y, 2 z) of a property.
    void SetCurve(const std::string& path, TransformProperty property, int component, AnimationCurve curve);
    // All three components, linear between the given (time, value) keys.
    void SetLinearKeys(const std::string& path, TransformProperty property,
                       const std::vector<std::pair<float, Vector3>>& keys);
    void AddEvent(AnimationEvent e);
    // Frames shown one after another at frameRate; the clip lasts all of them.
    void SetFlipBook(const std::string& path, const std::vector<std::shared_ptr<Sprite>>& frames, float framesPerSecond);
    void SetSpriteKeys(const std::string& path, std::vector<SpriteKey> keys);

    const std::vector<TransformCurve>& transformCurves() const { return curves_; }
    const std::vector<AnimationEvent>& events() const { return events_; }
    const std::vector<SpriteTrack>& spriteTracks() const { return spriteTracks_; }
    const SpriteTrack* FindSpriteTrack(const std::string& path) const;
    const TransformCurve* FindCurve(const std::string& path, TransformProperty property) const;

    // Value of a property's curves at `time`; components without a curve from `fallback`.
    static Vector3 Sample(const TransformCurve& c, float time, Vector3 fallback);

private:
    std::string name_;
    std::optional<float> length_;
    std::vector<TransformCurve> curves_;
    std::vector<AnimationEvent> events_;
    std::vector<SpriteTrack> spriteTracks_;
};

}  // namespace platform

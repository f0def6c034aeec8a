/*
 * Builds an animation clip's keyed data and answers lookups by time. The setters file curves and
 * sprite tracks under an object path, replacing what is already there, and keep events and sprite
 * keys in time order. The sprite lookup and the length calculation rely on that order. Pointers
 * handed out by the find methods point into the clip's own vectors, so adding a curve or track can
 * invalidate them.
 */
#include "platform/scene/anim/AnimationClip.h"

#include <algorithm>

namespace platform {

float AnimationClip::length() const {
    // An explicit length wins even when keys or events lie beyond it; a negative one counts as
    // zero.
    if (length_) return std::max(0.0f, *length_);
    float end = 0;
    for (const auto& c : curves_)
        for (const auto* k : {&c.x, &c.y, &c.z})
            if (*k && !(*k)->keys().empty()) end = std::max(end, (*k)->keys().back().time);
    for (const auto& e : events_) end = std::max(end, e.time);
    for (const auto& t : spriteTracks_)
        if (!t.keys.empty()) end = std::max(end, t.keys.back().time);
    return end;
}

void AnimationClip::SetCurve(const std::string& path, TransformProperty property, int component, AnimationCurve curve) {
    // Any other component is ignored, before an empty entry could be added for it.
    if (component < 0 || component > 2) return;
    TransformCurve* target = nullptr;
    for (auto& c : curves_)
        if (c.path == path && c.property == property) target = &c;
    if (!target) {
        curves_.push_back(TransformCurve{path, property, {}, {}, {}});
        target = &curves_.back();
    }
    std::optional<AnimationCurve>* slots[] = {&target->x, &target->y, &target->z};
    *slots[component] = std::move(curve);
}

// Splits the vector keys into one curve per component, each stored through SetCurve. Keys must
// come in ascending time, as they are not sorted here. With x going from 0 at 0 s to 2 at 0.5 s,
// the first key's out tangent and the second's in tangent are both 4.
void AnimationClip::SetLinearKeys(const std::string& path, TransformProperty property,
                                  const std::vector<std::pair<float, Vector3>>& keys) {
    for (int comp = 0; comp < 3; ++comp) {
        std::vector<Keyframe> ks;
        for (size_t i = 0; i < keys.size(); ++i) {
            auto value = [&](size_t j) { return comp == 0 ? keys[j].second.x : comp == 1 ? keys[j].second.y : keys[j].second.z; };
            Keyframe k{keys[i].first, value(i), 0, 0};
            // Tangents of straight segments: the slope to each neighbour.
            if (i > 0) {
                float dt = keys[i].first - keys[i - 1].first;
                // Two keys at the same time would divide by zero, so the slope becomes 0.
                k.inTangent = dt > 0 ? (value(i) - value(i - 1)) / dt : 0;
            }
            if (i + 1 < keys.size()) {
                float dt = keys[i + 1].first - keys[i].first;
                k.outTangent = dt > 0 ? (value(i + 1) - value(i)) / dt : 0;
            }
            ks.push_back(k);
        }
        SetCurve(path, property, comp, AnimationCurve(std::move(ks)));
    }
}

void AnimationClip::AddEvent(AnimationEvent e) {
    // The upper bound puts an event after those with the same time, so ties keep the order they
    // were added in.
    auto at = std::upper_bound(events_.begin(), events_.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    events_.insert(at, std::move(e));
}

const TransformCurve* AnimationClip::FindCurve(const std::string& path, TransformProperty property) const {
    for (const auto& c : curves_)
        if (c.path == path && c.property == property) return &c;
    return nullptr;
}

Vector3 AnimationClip::Sample(const TransformCurve& c, float time, Vector3 fallback) {
    return {c.x ? c.x->Evaluate(time) : fallback.x, c.y ? c.y->Evaluate(time) : fallback.y,
            c.z ? c.z->Evaluate(time) : fallback.z};
}

const std::shared_ptr<Sprite>* SpriteTrack::At(float time) const {
    if (keys.empty()) return nullptr;
    // Finds the first key later than the time and steps back one. With keys at 0, 0.5 and 1, a
    // time of 0.5 finds the key at 1 and returns the one at 0.5.
    auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const SpriteKey& k) { return t < k.time; });
    return it == keys.begin() ? &keys.front().sprite : &std::prev(it)->sprite;
}

void AnimationClip::SetSpriteKeys(const std::string& path, std::vector<SpriteKey> keys) {
    // The sort is stable, so of several keys at one time the last given is the one shown.
    std::stable_sort(keys.begin(), keys.end(), [](const SpriteKey& a, const SpriteKey& b) { return a.time < b.time; });
    for (auto& t : spriteTracks_)
        if (t.path == path) {
            t.keys = std::move(keys);
            return;
        }
    spriteTracks_.push_back(SpriteTrack{path, std::move(keys)});
}

void AnimationClip::SetFlipBook(const std::string& path, const std::vector<std::shared_ptr<Sprite>>& frames,
                                float framesPerSecond) {
    if (framesPerSecond <= 0 || frames.empty()) return;
    std::vector<SpriteKey> keys;
    for (size_t i = 0; i < frames.size(); ++i) keys.push_back({static_cast<float>(i) / framesPerSecond, frames[i]});
    SetSpriteKeys(path, std::move(keys));
    frameRate = framesPerSecond;
    // The last frame is shown for a whole frame too.
    float whole = static_cast<float>(frames.size()) / framesPerSecond;
    // Four frames at 8 per second have their last key at 0.375 s, but the clip lasts 0.5 s. A
    // longer existing length is kept. The length is explicit from here on, so keys added later no
    // longer extend it.
    length_ = std::max(length(), whole);
}

const SpriteTrack* AnimationClip::FindSpriteTrack(const std::string& path) const {
    for (const auto& t : spriteTracks_)
        if (t.path == path) return &t;
    return nullptr;
}

}  // namespace platform

/*
 * Gathers stateless static helpers, with the short formulas inline and the longer ones defined in
 * the source file. Clamp180Signed is the base of the other angle clamps, including those that read
 * a transform's local angles. Nothing is kept between calls, so the velocity of the rotation
 * smoothing lives with the caller.
 */
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/GameObject.h"
#include "platform/core/Quaternion.h"
#include "platform/core/Vector.h"

namespace Kest {

// Angles, vectors, rotations, colours and texts.
struct Extentions {
    // Meant for angles from 0 to 360, the form Euler angles are read in: 270 becomes -90 and 180
    // stays. It takes off a single turn, so 725 gives 365, and values below -180 pass unchanged.
    static float Clamp180Signed(float value) { return value > 180 ? value - 360 : value; }
    // The size of the turn away from zero in either direction: both 90 and 270 give 90.
    static float Clamp180Unsigned(float value) { return std::fabs(Clamp180Signed(value)); }
    static platform::Vector3 ClampTo180Signed(platform::Vector3 v) {
        return {Clamp180Signed(v.x), Clamp180Signed(v.y), Clamp180Signed(v.z)};
    }
    static platform::Vector3 ClampTo180Unsign(platform::Vector3 v) {
        return {Clamp180Unsigned(v.x), Clamp180Unsigned(v.y), Clamp180Unsigned(v.z)};
    }
    // Not clamped; 0 when a equals b.
    static float InverseLerp(platform::Vector3 a, platform::Vector3 b, platform::Vector3 value);
    // Multiplies component by component, not as a dot product: (2, 3) and (4, 5) give (8, 15).
    static platform::Vector2 Multiply(platform::Vector2 v, platform::Vector2 t) { return platform::Vector2::Scale(v, t); }
    static platform::Vector3 Multiply(platform::Vector3 v, platform::Vector3 t) { return platform::Vector3::Scale(v, t); }
    static platform::Vector2 Add(platform::Vector2 v, float n) { return {v.x + n, v.y + n}; }
    static platform::Vector3 Add(platform::Vector3 v, float n) { return {v.x + n, v.y + n, v.z + n}; }
    // The 2D vector shifts x and y; z stays as it was.
    static platform::Vector3 Add(platform::Vector3 v, platform::Vector2 t) { return {v.x + t.x, v.y + t.y, v.z}; }
    static std::vector<float> AsFloatArray(platform::Vector3 v) { return {v.x, v.y, v.z}; }

    // The rotation smoothing: each Euler angle follows its target on a critically
    // damped angular spring, the shorter way about the circle; one velocity per angle.
    static platform::Quaternion SmoothDamp(platform::Quaternion current, platform::Quaternion target,
                                           platform::Vector3& rotationVelocity, float smoothTime, float maxSpeed,
                                           float deltaTime);
    // Steps by the frame's delta time with no speed limit. Pass the same rotationVelocity on each
    // call, since it carries the angular speeds from one step to the next.
    static platform::Quaternion SmoothDamp(platform::Quaternion current, platform::Quaternion target,
                                           platform::Vector3& rotationVelocity, float smoothTime);

    // Takes the colour channels from rgb but keeps the alpha of current.
    static platform::Color SwapRGB(platform::Color current, platform::Color rgb) { return {rgb.r, rgb.g, rgb.b, current.a}; }
    static platform::Color SwapA(platform::Color current, float a) { return {current.r, current.g, current.b, a}; }
    // Hue, saturation, value (0..1) and alpha.
    static platform::Vector4 GetHSV(platform::Color rgbValue);
    // Removes every leading character that occurs among the text's first ID characters.
    static std::string CutOffBegining(std::string_view value, int ID);
    static std::string NewLineSanitize(std::string_view value, char key);
};

// Scene-tree helpers on an object and its transform.
struct TreeExtentions {
    static void DestroyChildren(platform::GameObject* g);
    // Sets the own flag of each direct child; g's own flag isn't touched.
    static void EnableChildren(platform::GameObject* g, bool State);
    // Searches direct children only, in child order, and takes at most one T from each. Neither g
    // itself nor deeper descendants are searched.
    template <class T> static std::vector<T*> GetTopLevelComponents(const platform::GameObject* g) {
        std::vector<T*> out;
        for (const auto& child : g->children())
            if (!child->IsDestroyed())
                if (T* t = child->GetComponent<T>()) out.push_back(t);
        return out;
    }
    static void LookAtFlatXZ(platform::Transform* t, platform::Vector3 TargetPos);
    // x and z of the offset tilt the object again after it was levelled.
    static void LookAtFlatXZ(platform::Transform* t, platform::Vector3 TargetPos, platform::Vector3 offset);
    // paddedYRotation is in degrees and joins the heading: facing 30 with a padding of 90 ends at
    // 120.
    static void LookAtFlatXZ(platform::Transform* t, platform::Vector3 TargetPos, float paddedYRotation);
    static void LookAtFlatY(platform::Transform* t, platform::Vector3 TargetPos);
    // The local roll as a signed angle: 350 reads as -10.
    static float Clamp180Z(const platform::Transform* t);
    static platform::Vector3 GetClampedLocalEuler(const platform::Transform* t);
    // Speed is the distance moved in this one call, negative for backwards; the new world position
    // is returned.
    static platform::Vector3 MoveForwards(platform::Transform* t, float Speed);
    // Here Speed is in units per second: 3 over a frame of 0.02 seconds moves 0.06.
    static platform::Vector3 MoveForwardsDelta(platform::Transform* t, float Speed);
    static platform::Quaternion TransformRotation(const platform::Transform* t, platform::Quaternion Local);
    static platform::Quaternion InverseTransformRotation(const platform::Transform* t, platform::Quaternion Global);
};

}  // namespace Kest

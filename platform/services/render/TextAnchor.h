#pragma once

namespace platform {

// Where content sits in a rectangle (texts, layout groups).
enum class TextAnchor {
    UpperLeft = 0, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

// 0 left, 0.5 centre, 1 right.
inline float HorizontalFraction(TextAnchor a) { return (static_cast<int>(a) % 3) * 0.5f; }
// 0 top, 0.5 middle, 1 bottom (fraction of the free space above the content).
inline float VerticalFraction(TextAnchor a) { return (static_cast<int>(a) / 3) * 0.5f; }

}  // namespace platform

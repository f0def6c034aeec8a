#pragma once

#include <memory>
#include <string_view>

#include "platform/Color.h"

namespace platform {
class Image;
class RectTransform;
class GameObject;
}  // namespace platform

namespace app::scene_style {

// The exhibition's palette (content/UI/Palette.json).
inline const platform::Color linen = platform::Color::FromHex("#E9DEC4").value_or(platform::Color::white());
inline const platform::Color indigo = platform::Color::FromHex("#282E60").value_or(platform::Color::black());
inline const platform::Color ink = platform::Color::FromHex("#1E2038").value_or(platform::Color::black());

// A UI child stretched over its parent.
platform::RectTransform* Stretched(std::string_view name, platform::GameObject* parent);
// An image of a sprite from the content's UI folder; without the picture, a plain rectangle.
platform::Image* UIImage(platform::GameObject* g, std::string_view sprite);
// The same drawn nine-sliced, its unstretched border `border` pixels on every side.
platform::Image* SlicedImage(platform::GameObject* g, std::string_view sprite, float border);

}  // namespace app::scene_style

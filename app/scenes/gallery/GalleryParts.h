#pragma once

// Pieces the gallery's scenes share.

#include <string>
#include <string_view>

#include "platform/core/Color.h"
#include "platform/core/Vector.h"

namespace platform {
class GameObject;
}
namespace Kest {
class KUI_RadioButton;
}

namespace app::gallery {

// A section heading over part of the content, `top` pixels below the content's top.
void SectionLabel(platform::GameObject* content, std::string_view name, std::string text, float top);
// A round radio button with an icon: its selected look is a weld ring that fades in.
Kest::KUI_RadioButton* RadioIcon(platform::GameObject* g, std::string_view icon);
// A panel picture of the exhibition by its image name ("Panel_03").
void PanelPicture(platform::GameObject* g, std::string_view image);

}  // namespace app::gallery

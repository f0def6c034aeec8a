#pragma once

#include <memory>
#include <string>

namespace platform {
class GameObject;
class ObjectTemplate;
}  // namespace platform

namespace app {

// The pooled items of the trail list: a card of the list and a pin of the map.
// Their templates are registered under these names with the app's other templates.
inline const std::string kListCardTemplate = "TapastryListCard";
inline const std::string kPlectrumTemplate = "TapestryPlectrum";

void BuildListCard(platform::GameObject& root);
void BuildPlectrum(platform::GameObject& root);

// The card's height in the list, reference pixels.
inline constexpr float kListCardHeight = 248;

}  // namespace app

#pragma once

// Internal to the main scene's builder: what its blocks hand each other.

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace Kest {
class OrbitCamera;
class OrbitCameraConstraints;
}  // namespace Kest

namespace app {

class IntroductionCard;
class Pref;
class SideMenuCanvas;
class TapastryListCanvas;
class TutorialController;

struct MainParts {
    Pref* pref = nullptr;
    platform::GameObject* canvas = nullptr;
    TapastryListCanvas* list = nullptr;
    Kest::OrbitCamera* camera = nullptr;
    Kest::OrbitCameraConstraints* map = nullptr;
    platform::Transform* pins = nullptr;
    TutorialController* tutorial = nullptr;
    SideMenuCanvas* menu = nullptr;
    IntroductionCard* intro = nullptr;
};

// The one-time guidance: arrows prompt, the trails' tutorials, the pinch prompt.
void BuildTutorials(MainParts& parts);
// The corner menu with its how-to-use and information pages.
void BuildSideMenu(MainParts& parts);

}  // namespace app

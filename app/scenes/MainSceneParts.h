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

class KToggle;

namespace app {

class IntroductionCard;
class KDownloadUI;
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
// The corner menu with its how-to-use, information and extra content pages.
void BuildSideMenu(MainParts& parts);

// The extra content page: its slide and its screen logic.
struct ExtraContentPage {
    KToggle* show = nullptr;
    KDownloadUI* ui = nullptr;
};
ExtraContentPage BuildExtraContent(MainParts& parts, platform::GameObject* root);

}  // namespace app

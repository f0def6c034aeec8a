#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "toolkit/animation/KToggle.h"
#include "toolkit/ui/KBUI_LayoutBase.h"
#include "toolkit/ui/KUI_Button.h"

namespace platform {
class Scene;
}

namespace Kest {

class KUI_MoveSidePanel;

// One entry of a simple menu: a button that opens a panel or loads a scene.
struct MenuButton {
    enum class Type { KToggle = 0, Scene = 1, other = 2 };

    Type ButtonType = Type::other;
    platform::Ref<::KToggle> toggle;
    platform::Ref<KUI_TButton> Button;
    int SceneBuildID = -1;

    MenuButton(KUI_TButton* button, ::KToggle* panel) : ButtonType(Type::KToggle), toggle(panel), Button(button) {}
    MenuButton(KUI_TButton* button, int sceneIndex) : ButtonType(Type::Scene), Button(button), SceneBuildID(sceneIndex) {}
    explicit MenuButton(KUI_TButton* button) : Button(button) {}
};

// A menu panel whose entries open panels or load scenes. A persistent menu
// is one for the whole app: it outlives scene loads, and a menu built by a
// later scene removes itself.
class KUI_SimpleMenu : public platform::Component {
public:
    bool Persistent = true;
    platform::Ref<::KToggle> MenuToggle;
    platform::Ref<platform::Transform> ButtonParent;
    platform::Ref<KUI_ContentResize> menuResizer;
    platform::Ref<KUI_MoveSidePanel> menuiMoveLayout;
    // The template menu buttons are made from; kept for the scene, read by nobody here.
    std::string menuButtonTemplate;
    // How a scene entry changes scene; the runtime's own load when unset (the
    // app gives its scene changer, which covers the change).
    std::function<void(int)> sceneLoader;

    // The live persistent menu, if any.
    static KUI_SimpleMenu* persistentMenu() { return persistent_.get(); }

    // The entries, as the scene sets them up.
    void AddEntry(MenuButton entry);
    const std::vector<MenuButton>& entries() const { return CanvasButtons; }
    int currentlyOpenScene() const { return CurrentlyOpenScene; }
    ::KToggle* currentlyOpenToggle() const { return CurrentlyOpenToggle.get(); }

    void EnableAllButtonsExceptForScene();
    void ToggleMenu();
    void LoadScene(int SceneBuildID);
    void ButtonPressed(KUI_TButton* Button);
    void OpenCanvas(::KToggle* _ToOpen);
    KUI_TButton* GetLinkedButton(::KToggle* NewCanvas) const;
    void OpenURL(const std::string& URL);
    void ResizeMenuPanel();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnSceneLoaded(platform::Scene* scene);
    // Runs once at the menu panel's next hide end, then clears the code-added listeners.
    void OnNextMenuHide(std::function<void()> step);

    platform::Ref<::KToggle> CurrentlyOpenToggle;
    int CurrentlyOpenScene = 0;
    std::vector<MenuButton> CanvasButtons;
    platform::ListenerId sceneListener_ = 0;
    bool subscribed_ = false;

    static inline platform::Ref<KUI_SimpleMenu> persistent_;
};

}  // namespace Kest

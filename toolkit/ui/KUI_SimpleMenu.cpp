/*
 * Runs a navigation menu whose entries load scenes or open canvases, and takes the entry of the
 * current place out of the menu. AddEntry binds a button to ButtonPressed, which finds its entry
 * and goes on to LoadScene or OpenCanvas. Both register a refresh of the buttons first and then
 * hide the menu, so the buttons change on its hide event. CurrentlyOpenScene decides which entry
 * the refresh deactivates, and CurrentlyOpenToggle is the canvas to hide on the next move. A
 * persistent menu also refreshes after a scene load.
 */
#include "toolkit/ui/KUI_SimpleMenu.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/services/device/Process.h"
#include "platform/scene/ui/EventSystem.h"

namespace Kest {

void KUI_SimpleMenu::Awake() {
    if (!platform::EventSystem::current())
        platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    if (Persistent) {
        // The first persistent menu stays. A later one, such as a copy in a reloaded scene,
        // destroys its object before it subscribes to anything.
        if (KUI_SimpleMenu* live = persistent_.get(); live && live != this) {
            platform::Object::Destroy(gameObject());
            return;
        }
        sceneListener_ = platform::SceneManager::sceneLoaded().AddListener(
            [this](platform::Scene* s) { OnSceneLoaded(s); }, this);
        subscribed_ = true;
        // Detached first, so that a parent belonging to the scene cannot take the menu down with
        // it.
        gameObject()->SetParent(nullptr);
        platform::DontDestroyOnLoad(gameObject());
        persistent_.Reset(this);
    }
    CurrentlyOpenScene = platform::SceneManager::GetActiveScene().buildIndex();
}

void KUI_SimpleMenu::OnDestroy() {
    // The scene event outlives this menu and its listener holds a bare pointer to it, so the
    // listener must go before the menu does.
    if (subscribed_) platform::SceneManager::sceneLoaded().RemoveListener(sceneListener_);
    subscribed_ = false;
    // A duplicate being destroyed must not clear the reference to the live menu.
    if (persistent_.get() == this) persistent_.Reset(nullptr);
}

void KUI_SimpleMenu::AddEntry(MenuButton entry) {
    // Taken before the entry is moved into the list, after which entry.Button may be empty.
    KUI_TButton* button = entry.Button.get();
    CanvasButtons.push_back(std::move(entry));
    if (button) button->onClick.AddPersistentListener([this, button] { ButtonPressed(button); }, this);
}

void KUI_SimpleMenu::OnSceneLoaded(platform::Scene* scene) {
    // The scene shown now, however it was loaded, so its own entry is the one hidden.
    if (scene) CurrentlyOpenScene = scene->buildIndex();
    EnableAllButtonsExceptForScene();
}

void KUI_SimpleMenu::EnableAllButtonsExceptForScene() {
    // With scene 2 current, entries whose SceneBuildID is 2 become inactive and the others active.
    // Canvas entries go through the same comparison.
    for (auto& e : CanvasButtons)
        if (KUI_TButton* b = e.Button.get()) b->gameObject()->SetActive(e.SceneBuildID != CurrentlyOpenScene);
    ResizeMenuPanel();
}

void KUI_SimpleMenu::ToggleMenu() {
    if (MenuToggle) MenuToggle->Toggle();
}

void KUI_SimpleMenu::OnNextMenuHide(std::function<void()> step) {
    if (!MenuToggle) {
        step();
        return;
    }
    ::KToggle* menu = MenuToggle.get();
    menu->onHide.AddListener(
        [menu, step = std::move(step)] {
            step();
            menu->onHide.RemoveAllListeners();
        },
        this);
}

void KUI_SimpleMenu::LoadScene(int SceneBuildID) {
    // Set ahead of the refresh, so the entry of the scene being loaded is the one hidden.
    CurrentlyOpenScene = SceneBuildID;
    OnNextMenuHide([this] { EnableAllButtonsExceptForScene(); });
    if (CurrentlyOpenToggle && CurrentlyOpenToggle->isOpen) CurrentlyOpenToggle->Hide();
    if (MenuToggle) MenuToggle->Hide();
    if (sceneLoader) sceneLoader(SceneBuildID);
    else platform::SceneManager::LoadScene(SceneBuildID);
}

// Acts on the first entry holding this button; a button without an entry does nothing.
void KUI_SimpleMenu::ButtonPressed(KUI_TButton* Button) {
    for (auto& e : CanvasButtons) {
        if (e.Button.get() != Button) continue;
        if (e.ButtonType == MenuButton::Type::Scene) LoadScene(e.SceneBuildID);
        else if (e.ButtonType == MenuButton::Type::KToggle) OpenCanvas(e.toggle.get());
        return;
    }
}

KUI_TButton* KUI_SimpleMenu::GetLinkedButton(::KToggle* NewCanvas) const {
    for (auto& e : CanvasButtons)
        if (e.toggle.get() == NewCanvas) return e.Button.get();
    return nullptr;
}

void KUI_SimpleMenu::OpenCanvas(::KToggle* _ToOpen) {
    if (!_ToOpen) return;
    platform::Ref<KUI_TButton> linked(GetLinkedButton(_ToOpen));
    OnNextMenuHide([this, linked] {
        EnableAllButtonsExceptForScene();
        // Follows the refresh, which could otherwise activate this button again.
        if (linked) linked->gameObject()->SetActive(false);
    });
    if (MenuToggle) MenuToggle->Hide();
    // The previous canvas is hidden while its own listener is still attached, so its button
    // returns to the menu even when the same canvas is being reopened.
    if (CurrentlyOpenToggle && CurrentlyOpenToggle->isOpen) CurrentlyOpenToggle->Hide();
    CurrentlyOpenToggle.Reset(_ToOpen);
    // Keeps a canvas that is opened repeatedly from gathering one more listener per opening; other
    // listeners added in code go too.
    _ToOpen->onHide.RemoveAllListeners();
    _ToOpen->onHide.AddListener(
        [this, linked] {
            if (!linked) return;
            linked->gameObject()->SetActive(true);
            linked->QuickUnselect();
            ResizeMenuPanel();
        },
        this);
    _ToOpen->Show();
}

void KUI_SimpleMenu::OpenURL(const std::string& URL) {
    std::string error;
    if (!platform::Process::OpenURL(URL, &error)) platform::Debug::LogWarning("KUI_SimpleMenu: cannot open " + URL + ": " + error, this);
}

void KUI_SimpleMenu::ResizeMenuPanel() {
    if (menuResizer) menuResizer->InitAtEndOfFrame();
}

}  // namespace Kest

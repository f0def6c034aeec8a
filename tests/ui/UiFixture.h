/*
 * Starts a headless runtime for UI tests and offers shortcuts to build a scene, send pointer input
 * and read back the picture. The constructor adds the subsystems; a test then makes its canvas and
 * elements, pushes events and steps the runtime so that they take effect. Elements are placed in
 * canvas units while events carry screen pixels, and ScreenAt leads from the first to the second.
 */
#pragma once

// A runtime with the frontend's subsystems on a 540 x 960 headless surface,
// and small builders for UI scenes.

#include <memory>
#include <string>

#include "TestSupport.h"
#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/scene/draw/DrawContext.h"
#include "platform/scene/draw/SceneRenderer.h"
#include "platform/services/render/RenderSystem.h"
#include "platform/services/render/Screen.h"
#include "platform/scene/ui/Canvas.h"
#include "platform/scene/ui/EventSystem.h"
#include "platform/scene/ui/GraphicRaycaster.h"
#include "platform/scene/ui/Image.h"
#include "platform/scene/ui/RectTransform.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Physics.h"

namespace testing_support {

// An image that counts the times it is drawn.
class CountedImage : public platform::Image {
public:
    void Draw(platform::UIDrawContext& context) const override {
        // The count is mutable because Draw is const. It goes up before the base class draws, so
        // it counts calls and not visible results.
        ++drawn;
        platform::Image::Draw(context);
    }
    mutable int drawn = 0;
};

class UiTest : public RuntimeTest {
protected:
    UiTest() {
        // The runtime takes over each subsystem, so the pointers kept in input and render are
        // borrowed and must not be deleted here.
        input = rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::PhysicsSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        render = rt.AddSubsystem(platform::RenderSystem::CreateHeadless(std::make_unique<platform::SceneRenderer>(), 540, 960));
    }

    // The constructor does not make an event system, so a test that needs one calls this itself,
    // as WidgetTest does.
    platform::EventSystem* MakeEventSystem() {
        return platform::GameObject::Create("EventSystem")->AddComponent<platform::EventSystem>();
    }

    // An overlay canvas scaled from 1080 x 1920 with a ray caster.
    platform::Canvas* MakeCanvas(const std::string& name = "Canvas", int sortingOrder = 0) {
        // This local rt hides the fixture's runtime of the same name for the rest of the method.
        platform::RectTransform* rt = platform::CreateUIObject(name);
        auto* c = rt->gameObject()->AddComponent<platform::Canvas>();
        c->sortingOrder = sortingOrder;
        rt->gameObject()->AddComponent<platform::GraphicRaycaster>();
        return c;
    }

    // A rectangle anchored at its parent's centre.
    platform::RectTransform* MakeRect(const std::string& name, platform::GameObject* parent, platform::Vector2 pos,
                                      platform::Vector2 size) {
        platform::RectTransform* r = platform::CreateUIObject(name, parent);
        r->SetSizeDelta(size);
        r->SetAnchoredPosition(pos);
        return r;
    }

    platform::Image* MakeImage(const std::string& name, platform::GameObject* parent, platform::Vector2 pos,
                               platform::Vector2 size, platform::Color color = platform::Color::white()) {
        auto* img = MakeRect(name, parent, pos, size)->gameObject()->AddComponent<platform::Image>();
        img->SetColor(color);
        return img;
    }

    // Screen pixels of a point given in canvas (reference) units from the canvas centre.
    static platform::Vector2 ScreenAt(platform::Vector2 fromCentre) {
        // One scale, taken from the width, serves both axes. At 540 pixels it is 0.5, so the
        // canvas point (300, 450) lands on (270 + 150, 480 + 225) = (420, 705).
        float s = static_cast<float>(platform::Screen::width()) / 1080.0f;
        return {platform::Screen::width() * 0.5f + fromCentre.x * s, platform::Screen::height() * 0.5f + fromCentre.y * s};
    }

    void Finger(platform::InputEvent::Kind kind, int id, platform::Vector2 screen) {
        platform::InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = screen;
        // Pushing does not advance the runtime; the caller steps it afterwards. Several events
        // pushed before one step therefore reach the same frame.
        input->Push(e);
    }
    void FingerDown(int id, platform::Vector2 p) { Finger(platform::InputEvent::Kind::FingerDown, id, p); }
    void FingerMove(int id, platform::Vector2 p) { Finger(platform::InputEvent::Kind::FingerMove, id, p); }
    void FingerUp(int id, platform::Vector2 p) { Finger(platform::InputEvent::Kind::FingerUp, id, p); }
    // The mouse methods share the path of the fingers and use the id 0; the kind alone tells them
    // apart from finger 0.
    void MouseMove(platform::Vector2 p) { Finger(platform::InputEvent::Kind::MouseMove, 0, p); }
    void MouseDown(platform::Vector2 p) { Finger(platform::InputEvent::Kind::MouseDown, 0, p); }
    void MouseUp(platform::Vector2 p) { Finger(platform::InputEvent::Kind::MouseUp, 0, p); }

    // The frame as drawn now.
    std::shared_ptr<platform::Texture2D> Draw() { return render->DrawToTexture(); }

    platform::InputSystem* input = nullptr;
    platform::RenderSystem* render = nullptr;
};

}  // namespace testing_support

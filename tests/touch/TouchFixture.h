#pragma once

// A headless 540 x 960 screen with an event system, one overlay canvas tested
// by a touch manager, and an orthographic main camera looking along +z that
// shows 96 screen pixels per world unit, centred on the world's origin.

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/services/input/InputSystem.h"
#include "platform/scene/world/Camera.h"
#include "platform/scene/world/Collider.h"
#include "platform/scene/world/Collider2D.h"
#include "toolkit/touch/KTouch.h"
#include "toolkit/touch/KTouchManagerBase.h"
#include "toolkit/touch/KTouchable.h"
#include "ui/UiFixture.h"

namespace touch_test {

using Journal = std::vector<std::string>;

// Writes "<object> touch|move|release" for every call it gets.
class Recorder : public platform::Component, public Kest::KTouchable {
public:
    Journal* journal = nullptr;
    int touches = 0, moves = 0, releases = 0;
    int lastMouseID = -99;
    int lastFingerId = -99;

    void OnTouch(Kest::KTouch& t) override { Note("touch", t, touches); }
    void OnTouchMove(Kest::KTouch& t) override { Note("move", t, moves); }
    void OnTouchRelease(Kest::KTouch& t) override { Note("release", t, releases); }

private:
    void Note(const char* what, const Kest::KTouch& t, int& count) {
        ++count;
        lastMouseID = t.mouseID;
        lastFingerId = t.touch.fingerId;
        if (journal) journal->push_back(gameObject()->name() + " " + what);
    }
};

// Writes "<object> double|dmove|drelease" and keeps who touch1 and touch2 were.
class DoubleRecorder : public platform::Component, public Kest::KDoubleTouchable {
public:
    Journal* journal = nullptr;
    int touches = 0, moves = 0, releases = 0;
    // Finger ids (or, for mouse touches, 100 + mouseID) of touch1 and touch2.
    int first = -99, second = -99;

    void OnDoubleTouch(Kest::KTouch& a, Kest::KTouch& b) override { Note("double", a, b, touches); }
    void OnDoubleMove(Kest::KTouch& a, Kest::KTouch& b) override { Note("dmove", a, b, moves); }
    void OnDoubleRelease(Kest::KTouch& a, Kest::KTouch& b) override { Note("drelease", a, b, releases); }

private:
    static int Id(const Kest::KTouch& t) { return t.mouseID == -1 ? t.touch.fingerId : 100 + t.mouseID; }
    void Note(const char* what, const Kest::KTouch& a, const Kest::KTouch& b, int& count) {
        ++count;
        first = Id(a);
        second = Id(b);
        if (journal) journal->push_back(gameObject()->name() + " " + what);
    }
};

class TouchTest : public testing_support::UiTest {
protected:
    TouchTest() {
        es = MakeEventSystem();
        canvas = MakeCanvas();
        platform::GameObject* camObject = platform::GameObject::Create("Main Camera");
        camObject->tag = "MainCamera";
        camera = camObject->AddComponent<platform::Camera>();
        camera->orthographic = true;
        camera->orthographicSize = 5;
        camObject->transform()->SetPosition({0, 0, -10});
        manager = platform::GameObject::Create("Touch Manager")->AddComponent<Kest::KTouchManagerBase>();
        manager->currentCanvasRaycaster = canvas->gameObject()->GetComponent<platform::GraphicRaycaster>();
        rt.Step();
    }

    platform::Vector2 ScreenOf(platform::Vector3 world) const {
        platform::Vector3 p = camera->WorldToScreenPoint(world);
        return {p.x, p.y};
    }

    // Canvas units from the canvas centre of a screen point (the inverse of ScreenAt).
    static platform::Vector2 ScreenToCanvas(platform::Vector2 screen) {
        float k = static_cast<float>(platform::Screen::width()) / 1080.0f;
        return {(screen.x - platform::Screen::width() * 0.5f) / k, (screen.y - platform::Screen::height() * 0.5f) / k};
    }

    // A box collider of the given size in the world.
    platform::GameObject* Box(const std::string& name, platform::Vector3 at, platform::Vector3 size = {1, 1, 1},
                              platform::GameObject* parent = nullptr) {
        platform::GameObject* g = platform::GameObject::Create(name, parent);
        g->transform()->SetPosition(at);
        g->AddComponent<platform::BoxCollider>()->size = size;
        return g;
    }
    Recorder* Record(platform::GameObject* g) {
        auto* r = g->AddComponent<Recorder>();
        r->journal = &journal;
        return r;
    }
    DoubleRecorder* RecordDouble(platform::GameObject* g) {
        auto* r = g->AddComponent<DoubleRecorder>();
        r->journal = &journal;
        return r;
    }

    // Each input below is followed by one frame.
    void Down(int id, platform::Vector2 p) { Step(platform::InputEvent::Kind::FingerDown, id, p); }
    void Move(int id, platform::Vector2 p) { Step(platform::InputEvent::Kind::FingerMove, id, p); }
    void Up(int id, platform::Vector2 p) { Step(platform::InputEvent::Kind::FingerUp, id, p); }
    void MouseDownAt(platform::Vector2 p) { Step(platform::InputEvent::Kind::MouseDown, 0, p); }
    void MouseMoveTo(platform::Vector2 p) { Step(platform::InputEvent::Kind::MouseMove, 0, p); }
    void MouseUpAt(platform::Vector2 p) { Step(platform::InputEvent::Kind::MouseUp, 0, p); }
    void Key(platform::KeyCode k, bool down) {
        platform::InputEvent e;
        e.kind = down ? platform::InputEvent::Kind::KeyDown : platform::InputEvent::Kind::KeyUp;
        e.key = k;
        input->Push(e);
        rt.Step();
    }
    // Two fingers at once, in one frame.
    void MoveBoth(platform::Vector2 a, platform::Vector2 b) {
        FingerMove(0, a);
        FingerMove(1, b);
        rt.Step();
    }

    platform::EventSystem* es = nullptr;
    platform::Canvas* canvas = nullptr;
    platform::Camera* camera = nullptr;
    Kest::KTouchManagerBase* manager = nullptr;
    Journal journal;

private:
    void Step(platform::InputEvent::Kind kind, int id, platform::Vector2 p) {
        Finger(kind, id, p);
        rt.Step();
    }
};

}  // namespace touch_test

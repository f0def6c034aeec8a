/*
 * Gives screen tests a running app without a window, along with fingers to work it. The
 * constructor points the app's global state at the sample content and a temporary data folder,
 * adds the subsystems and registers the templates and scenes, and the destructor undoes the global
 * parts so that tests do not affect each other. Tests load a scene through rt, look objects up by
 * path with Find and act through Tap, Drag and Pinch. These push input events and then step
 * frames, since time moves only when frames are stepped.
 */
#pragma once

#include <memory>
#include <string>

#include "TestSupport.h"
#include "app/scenes/MainScene.h"
#include "app/scenes/SplashScene.h"
#include "app/scenes/Templates.h"
#include "app/scenes/TrailListItems.h"
#include "app/screens/TapastryListCanvas.h"
#include "app/state/AppData.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Application.h"
#include "platform/core/Files.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/input/InputSystem.h"
#include "platform/host/ScriptPlayer.h"
#include "platform/services/render/Screen.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "platform/scene/ui/UISystem.h"
#include "platform/scene/world/Physics.h"

namespace screens_test {

// The guide's splash page and main scene on the reference screen, with input,
// physics and UI, the sample exhibition and a fresh data folder.
class ScreensTest : public testing_support::RuntimeTest {
protected:
    ScreensTest() {
        // This flag and the selected trail are static, so they would otherwise carry over from an
        // earlier test in the same process.
        app::SceneChanger::applicationIsQuitting = false;
        // Every test is a new run of the app.
        app::TapastryListCanvas::currentlySelectedTrail = 0;
        // The content path, and the screen size below, are read before they are overwritten, so
        // that the destructor can put them back.
        previousContent = platform::Application::contentPath();
        platform::Application::SetContentPath(std::string(QM_SOURCE_DIR) + "/content");
        platform::Application::SetPersistentDataPath(dir.path);
        app::Data_Controller::ResetForTests();
        previousW = platform::Screen::width();
        previousH = platform::Screen::height();
        platform::Screen::SetResolution(1080, 1920);
        // The runtime takes ownership. The pointer kept here is for pushing events and must not be
        // used after rt.Shutdown().
        input = rt.AddSubsystem(std::make_unique<platform::InputSystem>());
        rt.AddSubsystem(std::make_unique<platform::PhysicsSystem>());
        rt.AddSubsystem(std::make_unique<platform::UISystem>());
        app::RegisterTemplates();
        rt.SetBuildList({{"Splash", app::BuildSplashScene}, {"Main", app::BuildMainScene}});
    }
    ~ScreensTest() override {
        // Comes first, while the templates, paths and cached resources that the scenes may still
        // use are in place.
        rt.Shutdown();
        // Cleared again after the shutdown, so that quitting does not show in the next test.
        app::SceneChanger::applicationIsQuitting = false;
        // Templates are registered globally, and the next test's constructor registers them again.
        for (const std::string* name : {&app::SceneChanger::TemplateName, &app::kListCardTemplate, &app::kPlectrumTemplate})
            platform::ObjectTemplates::Unregister(*name);
        app::Data_Controller::ResetForTests();
        platform::Screen::SetResolution(previousW, previousH);
        platform::Application::SetContentPath(previousContent);
        platform::Resources::ClearCache();
    }

    // The part before the first slash names a root object and the rest is looked up beneath it:
    // "SplashCanvas/Logo" finds the root "SplashCanvas", then "Logo". The first root of that name
    // decides the result, even if the rest is not found under it. An unknown root gives null.
    static platform::GameObject* Find(const std::string& path) {
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (platform::Scene* s : platform::Runtime::Get().loadedScenes())
            for (platform::GameObject* g : s->GetRootGameObjects())
                if (g->name() == root) return slash == std::string::npos ? g : g->Find(path.substr(slash + 1));
        return nullptr;
    }
    // Fingers, in reference pixels (the screen is the reference size here).
    void Finger(platform::InputEvent::Kind kind, int id, platform::Vector2 at) {
        platform::InputEvent e;
        e.kind = kind;
        e.id = id;
        e.position = at;
        // Pushing steps no frame, so events pushed together are all waiting when the caller next
        // steps.
        input->Push(e);
    }
    // A tap: one frame down, then up; the frames after it are stepped.
    void Tap(platform::Vector2 at) {
        Finger(platform::InputEvent::Kind::FingerDown, 0, at);
        Finger(platform::InputEvent::Kind::FingerUp, 0, at);
        rt.StepFrames(3);
    }
    // A failed ASSERT leaves only this helper. The calling test is marked as failed but carries
    // on.
    void Tap(const std::string& path) {
        platform::GameObject* g = Find(path);
        ASSERT_NE(g, nullptr) << path;
        Tap(g);
    }
    void Tap(platform::GameObject* g) {
        std::string why;
        // Gives no value when the object has no usable point on the screen, and then puts the
        // reason in why.
        auto at = platform::ScriptPlayer::ScreenCentreOf(g, &why);
        ASSERT_TRUE(at.has_value()) << g->GetPath() << ": " << why;
        Tap(*at);
    }
    // One finger from a to b over `frames` frames, then lifted.
    void Drag(platform::Vector2 a, platform::Vector2 b, int frames) {
        Finger(platform::InputEvent::Kind::FingerDown, 0, a);
        rt.StepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            // Divides as floats, since integers would give 0 until the last step. From y 400 to
            // 1000 in 3 frames, the finger moves to 600, 800 and 1000. With no frames there is no
            // move, and the finger is lifted at b.
            Finger(platform::InputEvent::Kind::FingerMove, 0, a + (b - a) * (float(i) / float(frames)));
            rt.StepFrames(1);
        }
        Finger(platform::InputEvent::Kind::FingerUp, 0, b);
        rt.StepFrames(3);
    }
    // Two fingers on a horizontal line through `centre`, from one distance apart to another.
    void Pinch(platform::Vector2 centre, float from, float to, int frames) {
        // Finger 0 is on the left and finger 1 on the right, each half the distance from the
        // centre. Around x 540 with a distance of 200 they stand at 440 and 640.
        auto at = [&](int finger, float d) {
            return platform::Vector2{centre.x + (finger == 0 ? -d : d) * 0.5f, centre.y};
        };
        Finger(platform::InputEvent::Kind::FingerDown, 0, at(0, from));
        Finger(platform::InputEvent::Kind::FingerDown, 1, at(1, from));
        rt.StepFrames(1);
        for (int i = 1; i <= frames; ++i) {
            float d = from + (to - from) * (float(i) / float(frames));
            // Both fingers move before the frame is stepped, so the midpoint stays at the centre.
            // Stepping between them would make the pinch drift sideways.
            Finger(platform::InputEvent::Kind::FingerMove, 0, at(0, d));
            Finger(platform::InputEvent::Kind::FingerMove, 1, at(1, d));
            rt.StepFrames(1);
        }
        Finger(platform::InputEvent::Kind::FingerUp, 0, at(0, to));
        Finger(platform::InputEvent::Kind::FingerUp, 1, at(1, to));
        rt.StepFrames(3);
    }
    // Counts 60 frames to the second and rounds to the nearest: 1.5 gives 90, and 0.51 gives 31,
    // not 30.
    void StepSeconds(double s) { rt.StepFrames(int(s * 60.0 + 0.5)); }

    // A missing file gives a visible marker instead of an empty string, so a failed comparison
    // shows which it was.
    std::string ProgressFile() const {
        return platform::Files::ReadAllText(dir.File("UserProgress.json")).value_or("<no file>");
    }

    // As a member it outlives the destructor's body, so the folder object still exists while the
    // runtime shuts down.
    testing_support::TempDir dir;
    platform::InputSystem* input = nullptr;
    std::string previousContent;
    int previousW = 0, previousH = 0;
};

}  // namespace screens_test

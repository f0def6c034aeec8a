#pragma once

#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/state/Data_Controller.h"
#include "app/state/SceneChanger.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "toolkit/animation/KToggle.h"

// A runtime with three plain scenes, a fresh data folder and a cover template
// whose toggle takes coverTime seconds. Scene builders can add their own objects
// through extra[index].
class ChangerTest : public testing_support::RuntimeTest {
protected:
    static constexpr float coverTime = 0.5f;

    ChangerTest() {
        app::SceneChanger::applicationIsQuitting = false;
        platform::Application::SetPersistentDataPath(dir.path);
        app::Data_Controller::ResetForTests();
        RegisterCoverTemplate(true);
        std::vector<platform::SceneEntry> list;
        for (int i = 0; i < 3; ++i)
            list.push_back({"Scene" + std::to_string(i), [this, i](platform::Scene&) {
                                platform::GameObject::Create("Marker" + std::to_string(i));
                                if (extra[i]) extra[i]();
                            }});
        rt.SetBuildList(std::move(list));
        loadedId = platform::SceneManager::sceneLoaded().AddListener([this](platform::Scene* s) {
            loads.push_back(s->buildIndex());
            loadedAt.push_back(platform::Time::time());
        });
        rt.LoadSceneNow(0);
        loads.clear();
        loadedAt.clear();
    }
    ~ChangerTest() override {
        platform::SceneManager::sceneLoaded().RemoveListener(loadedId);
        rt.Shutdown();
        app::SceneChanger::applicationIsQuitting = false;
        platform::ObjectTemplates::Unregister(app::SceneChanger::TemplateName);
        app::Data_Controller::ResetForTests();
    }

    // The changer's object template: the changer on the root, the cover toggle on a child.
    static void RegisterCoverTemplate(bool withCover) {
        platform::ObjectTemplates::Register(app::SceneChanger::TemplateName, [withCover](platform::GameObject& root) {
            root.AddComponent<app::SceneChanger>();
            if (!withCover) return;
            auto* cover = platform::GameObject::Create("Cover", &root);
            cover->AddComponent<KToggle>()->time = coverTime;
        });
    }

    int ActiveIndex() { return platform::SceneManager::GetActiveScene().buildIndex(); }
    static KToggle* Cover() {
        auto* c = app::SceneChanger::Instance();
        return c ? c->Cover.get() : nullptr;
    }
    // Steps until scene `index` is active, at most `frames` frames; true when it is.
    bool StepUntilLoaded(int index, int frames = 120) {
        for (int i = 0; i < frames && ActiveIndex() != index; ++i) rt.Step();
        return ActiveIndex() == index;
    }

    testing_support::TempDir dir;
    std::function<void()> extra[3];
    std::vector<int> loads;
    std::vector<double> loadedAt;
    platform::ListenerId loadedId = 0;
};

#include "app/state/SceneChanger.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Runtime.h"
#include "platform/core/Scene.h"
#include "platform/services/resources/ObjectTemplate.h"
#include "platform/services/resources/Resources.h"
#include "toolkit/animation/KToggle.h"

namespace app {

using platform::Debug;
using platform::GameObject;
using platform::SceneManager;

std::recursive_mutex& SceneChanger::_lock() {
    // Recursive: a copy's components wake inside the lookup and may ask again.
    static std::recursive_mutex m;
    return m;
}

SceneChanger* SceneChanger::Instance() {
    if (applicationIsQuitting) return nullptr;
    std::lock_guard<std::recursive_mutex> guard(_lock());
    if (!_instance) {
        if (auto* found = platform::FindObjectOfType<SceneChanger>()) {
            _instance = found;
        } else {
            auto tmpl = platform::Resources::Load<platform::ObjectTemplate>(TemplateName);
            GameObject* copy = tmpl ? tmpl->Instantiate() : nullptr;
            if (!copy) {
                // Without the template there is no cover; loads still go ahead (with a warning each).
                Debug::LogError("SceneChanger: no '" + TemplateName + "' template; the changer has no cover");
                copy = GameObject::Create(TemplateName);
            }
            SceneChanger* changer = copy->GetComponent<SceneChanger>();
            if (!changer) changer = copy->AddComponent<SceneChanger>();
            _instance = changer;
            changer->ForceInitialize();
            Debug::Log("ForceInitialize", changer);
            copy->SetName("(singleton) SceneChanger");
        }
    }
    return _instance.get();
}

void SceneChanger::LoadScene(int GoTo_Scene) {
    if (SceneChanger* c = Instance()) c->InitializeSceneLoad(GoTo_Scene);
}

void SceneChanger::LoadScene(const std::string& GoTo_Scene) {
    if (SceneChanger* c = Instance()) c->InitializeSceneLoad(GoTo_Scene);
}

void SceneChanger::ReloadScene() {
    if (SceneChanger* c = Instance()) c->InitializeSceneLoad(c->currentScene);
}

void SceneChanger::Awake() {
    if (_instance && _instance.get() != this) {
        // Another changer already serves every load; this one goes, and the app is not quitting.
        // Removed at the end of this frame: the runtime is still waking this component.
        Object::Destroy(gameObject());
        return;
    }
    _instance = this;
    ForceInitialize();
}

void SceneChanger::OnDestroy() {
    if (subscribed_) {
        SceneManager::sceneLoaded().RemoveListener(loadedListener_);
        subscribed_ = false;
    }
    if (_instance.get() == this) {
        applicationIsQuitting = true;
        _instance.Reset();
    }
}

void SceneChanger::ForceInitialize() {
    if (initialized) return;
    initialized = true;
    currentScene = lastScene = SceneManager::GetActiveScene().buildIndex();
    Cover = gameObject()->GetComponentInChildren<KToggle>(true);
    if (KToggle* cover = Cover.get()) cover->QuickHide();
    loadedListener_ = SceneManager::sceneLoaded().AddListener([this](platform::Scene* s) { OnSceneLoaded(s); }, this);
    subscribed_ = true;
    platform::DontDestroyOnLoad(gameObject());
}

void SceneChanger::InitializeSceneLoad(int GoTo_Scene) {
    Target target;
    target.index = GoTo_Scene;
    target.previousCurrent = currentScene;
    target.previousLast = lastScene;
    lastScene = currentScene;
    currentScene = GoTo_Scene;
    // Every change starts uncovered, even when an earlier show or hide is still running.
    if (KToggle* cover = Cover.get()) cover->QuickHideNoCallbacks();
    ShowCoverThenLoad(std::move(target));
}

void SceneChanger::InitializeSceneLoad(const std::string& GoTo_Scene) {
    Target target;
    target.byIndex = false;
    target.name = GoTo_Scene;
    ShowCoverThenLoad(std::move(target));
}

void SceneChanger::ShowCoverThenLoad(Target target) {
    const uint64_t serial = ++loadSerial_;
    covering_ = true;
    KToggle* cover = Cover.get();
    if (!cover) {
        Debug::LogWarning("SceneChanger: there is no cover to show; loading at once", this);
        BeginLoad(target);
        return;
    }
    platform::Ref<SceneChanger> self(this);
    cover->Show([self, serial, target] {
        SceneChanger* me = self.get();
        if (me && me->loadSerial_ == serial && me->covering_) me->BeginLoad(target);
    });
    // Shown already inside the call, or replaced by a request made from one of its listeners.
    if (loadSerial_ != serial || !covering_) return;
    if (!cover->isRunning()) {
        Debug::LogWarning("SceneChanger: the cover refused to show (inactive or disabled); loading at once", this);
        BeginLoad(target);
        return;
    }
    StartCoroutine(WatchCover(serial, std::move(target)));
}

platform::FrameTask SceneChanger::WatchCover(uint64_t serial, Target target) {
    // A show that is cut short (its object deactivated, another request on the
    // cover) never calls back; the load must not wait for it for ever. An
    // inactive toggle's tasks have ended even if it still reads as running.
    co_await platform::WaitUntil([this, serial] {
        KToggle* cover = Cover.get();
        return loadSerial_ != serial || !covering_ || !cover || !cover->isActiveAndEnabled() || !cover->isRunning();
    });
    if (loadSerial_ != serial || !covering_) co_return;
    Debug::LogWarning("SceneChanger: the cover's show ended without finishing; loading at once", this);
    BeginLoad(target);
}

void SceneChanger::BeginLoad(const Target& target) {
    covering_ = false;
    if (target.byIndex && OnScenePreLoad) OnScenePreLoad();
    auto op = target.byIndex ? SceneManager::LoadSceneAsync(target.index) : SceneManager::LoadSceneAsync(target.name);
    if (op) return;
    // The runtime has said why; no scene-loaded notice will come to uncover the screen.
    if (target.byIndex && currentScene == target.index) {
        currentScene = target.previousCurrent;
        lastScene = target.previousLast;
    }
    if (KToggle* cover = Cover.get()) cover->Hide();
}

void SceneChanger::OnSceneLoaded(platform::Scene*) {
    if (KToggle* cover = Cover.get()) cover->Hide(HideDelay);
}

}  // namespace app

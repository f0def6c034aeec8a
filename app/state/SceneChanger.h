#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"

class KToggle;

namespace platform {
class Scene;
}

namespace app {

// The one changer of scenes, kept alive across loads. A load shows the cover,
// loads the scene once the cover is shown, and hides the cover 0.25 s after the
// new scene reports itself loaded, so its components get their first frames
// under the cover.
class SceneChanger : public platform::Component {
public:
    // The template the changer is copied from when no scene holds one.
    static inline const std::string TemplateName = "SceneTransition_Canvas";
    // Seconds between the scene-loaded notification and the start of the cover's hide.
    static constexpr float HideDelay = 0.25f;

    // Set when the live changer is destroyed (the app is ending); from then on
    // Instance is none and every load is ignored. A duplicate that removes itself
    // leaves it alone.
    static inline bool applicationIsQuitting = false;

    int32_t currentScene = 0;
    int32_t lastScene = 0;
    // The first KToggle among the changer's children.
    platform::Ref<KToggle> Cover;
    // Runs just before a load by index starts; unset by the app.
    std::function<void()> OnScenePreLoad;
    bool initialized = false;

    // The live changer: one found among the loaded scenes, else a copy of the
    // template named "(singleton) SceneChanger". None once the app is quitting.
    static SceneChanger* Instance();

    // Cover, load by build index, uncover. Ignored while the app is quitting.
    static void LoadScene(int GoTo_Scene);
    // The same by scene name; the current and last scene are left as they are.
    static void LoadScene(const std::string& GoTo_Scene);
    static void ReloadScene();

    // One-time set-up; calling it again does nothing.
    void ForceInitialize();

    void InitializeSceneLoad(int GoTo_Scene);
    void InitializeSceneLoad(const std::string& GoTo_Scene);

    // True from the request until the load has been handed to the runtime.
    bool isCovering() const { return covering_; }

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct Target {
        int index = -1;
        std::string name;
        bool byIndex = true;
        int32_t previousCurrent = 0;
        int32_t previousLast = 0;
    };

    static inline platform::Ref<SceneChanger> _instance;
    static std::recursive_mutex& _lock();

    void ShowCoverThenLoad(Target target);
    void BeginLoad(const Target& target);
    platform::FrameTask WatchCover(uint64_t serial, Target target);
    void OnSceneLoaded(platform::Scene* scene);

    uint64_t loadSerial_ = 0;
    bool covering_ = false;
    platform::ListenerId loadedListener_ = 0;
    bool subscribed_ = false;
};

}  // namespace app

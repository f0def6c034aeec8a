#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Events.h"
#include "platform/core/FrameTask.h"

namespace platform {

class GameObject;
class Scene;

using SceneBuilder = std::function<void(Scene&)>;

// One entry of a build list: the builder creates the scene's objects.
struct SceneEntry {
    std::string name;
    SceneBuilder build;
};

class Scene {
public:
    Scene(int buildIndex, std::string name) : buildIndex_(buildIndex), name_(std::move(name)) {}
    int buildIndex() const { return buildIndex_; }
    const std::string& name() const { return name_; }
    bool isLoaded() const { return loaded_; }
    std::vector<GameObject*> GetRootGameObjects() const;

private:
    friend class Runtime;
    friend class GameObject;
    int buildIndex_;
    std::string name_;
    bool loaded_ = true;
    std::vector<std::shared_ptr<GameObject>> roots_;
};

struct SceneManager {
    // Replaces all loaded scenes on a later frame. None (and an error in the log)
    // when the index or name is not in the build list.
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    static void LoadScene(int buildIndex) { LoadSceneAsync(buildIndex); }
    static Scene& GetActiveScene();
    static int sceneCountInBuildSettings();

    // Raised once the new scene's objects exist (after their Awake and OnEnable).
    static Event<Scene*>& sceneLoaded();
    static Event<Scene*>& sceneUnloaded();
};

// Keeps a root object (and its tree) alive across scene loads.
void DontDestroyOnLoad(GameObject* object);

}  // namespace platform

#pragma once
// Scenes: named sets of root scene objects, and the scene manager that loads them.
//
// The manager always holds the persistent scene "DontDestroyOnLoad" (objects that
// survive scene loads) and at least one loaded scene, the active one, where new
// objects go. Loading a scene in Single mode frees every other loaded scene's objects
// (at the end of the frame, like Destroy) and makes the new scene active; Additive
// mode keeps them. Scene content comes from scene sources (the asset-bundle layer
// registers one); a name no source knows cannot be loaded. Subscribers of the
// scene-loaded event hear of every scene that finished loading, whether LoadScene loaded
// it at once or a queued LoadSceneAsync did at the start of a frame.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class SceneObject;

class Scene {
public:
    Scene(std::string name, int handle);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const noexcept { return name_; }
    int handle() const noexcept { return handle_; }
    bool isLoaded() const noexcept { return loaded_; }
    int rootCount() const noexcept { return static_cast<int>(roots_.size() - emptySlots_); }
    std::vector<SceneObject*> GetRootGameObjects() const;

    // engine internals
    /// The roots in order, with the slots of detached roots closed up.
    std::vector<std::unique_ptr<SceneObject>>& roots() noexcept;
    /// Adds a root at `index` (-1 or past the end: last).
    void AddRoot(std::unique_ptr<SceneObject> object, int index = -1);
    /// Takes `object` out of the roots (none when it is not one of them). Linear in the
    /// number of roots taken: the slot stays empty until the roots are next looked at.
    std::unique_ptr<SceneObject> TakeRoot(SceneObject* object);
    /// Renumbers the roots' slots from `from` on.
    void RenumberRoots(std::size_t from) noexcept;
    void SetLoaded(bool loaded) noexcept { loaded_ = loaded; }
    /// Frees every object now (no deferred destruction), OnDisable/OnDestroy included.
    void DestroyAllNow();

private:
    std::string name_;
    int handle_;
    bool loaded_ = true;
    std::vector<std::unique_ptr<SceneObject>> roots_;
    std::size_t emptySlots_ = 0;
};

enum class LoadSceneMode { Single, Additive };

/// A scene load that completes in a later frame (polled, or awaited by a task).
class SceneLoadOperation {
public:
    bool IsDone() const noexcept { return done_; }
    float progress() const noexcept { return done_ ? 1.0f : 0.0f; }
    bool Succeeded() const noexcept { return succeeded_; }
    const std::string& sceneName() const noexcept { return name_; }

private:
    friend class SceneManager;
    std::string name_;
    LoadSceneMode mode_ = LoadSceneMode::Single;
    bool done_ = false;
    bool succeeded_ = false;
    bool unload_ = false;
};

class SceneManager {
public:
    /// Fills `scene` with the content of the scene named `name`; false when unknown.
    using SceneSource = std::function<bool(const std::string& name, Scene& scene)>;
    /// Told of a scene that has just finished loading, with the mode it was loaded in.
    using SceneLoadedHandler = std::function<void(Scene& scene, LoadSceneMode mode)>;
    /// Names one subscription to the scene-loaded event; 0 is never handed out.
    using SceneLoadedToken = int;

    SceneManager();
    ~SceneManager();

    Scene& GetActiveScene() const;
    bool SetActiveScene(Scene& scene);
    Scene& persistentScene() const noexcept { return *persistent_; }
    /// Loaded scenes, the persistent one excluded, in load order.
    std::vector<Scene*> loadedScenes() const;
    int sceneCount() const noexcept { return static_cast<int>(scenes_.size()); }
    Scene* GetSceneByName(std::string_view name) const;

    /// An empty loaded scene named `name` (additive).
    Scene& CreateScene(std::string name);

    void AddSceneSource(SceneSource source);
    /// Loads now. Raises NotFoundError naming the scene when no source knows it.
    Scene& LoadScene(const std::string& name, LoadSceneMode mode = LoadSceneMode::Single);
    /// Loads at the start of the next frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync(const std::string& name,
                                                       LoadSceneMode mode = LoadSceneMode::Single);
    /// Unloads at the start of the next frame; a missing scene completes unsucceeded.
    std::shared_ptr<SceneLoadOperation> UnloadSceneAsync(const std::string& name);
    /// Unloads now; false when no such scene is loaded (the last loaded scene stays).
    bool UnloadScene(const std::string& name);

    /// Adds `handler` to the scene-loaded event. Handlers run in subscription order after
    /// the new scene is active; one added while the event is being delivered first hears
    /// of the next load, one removed meanwhile is not called any more. A handler that
    /// throws is logged and the others still run.
    SceneLoadedToken SubscribeSceneLoaded(SceneLoadedHandler handler);
    /// Removes one subscription; false when the token is unknown (already removed).
    bool UnsubscribeSceneLoaded(SceneLoadedToken token);
    /// Number of current subscriptions.
    std::size_t sceneLoadedSubscriberCount() const noexcept { return sceneLoaded_.size(); }

    /// Runs the queued asynchronous loads; the frame loop calls this once per frame.
    void ProcessPending();
    /// Frees every scene now (runtime shutdown).
    void DestroyAllNow();
    /// Frees unloaded scenes once their objects are gone (after end-of-frame destruction).
    void ReleaseUnloadedScenes();

private:
    bool Populate(const std::string& name, Scene& scene);
    /// Takes `scene` out of the loaded list and queues its objects for destruction.
    void Unload(Scene& scene);
    void EnsureActiveScene();
    /// Delivers the scene-loaded event for `scene`.
    void NotifySceneLoaded(Scene& scene, LoadSceneMode mode);

    struct SceneLoadedSubscription {
        SceneLoadedToken token;
        std::shared_ptr<SceneLoadedHandler> handler;
    };

    int nextHandle_ = 1;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<Scene>> unloaded_;  // objects still being destroyed
    Scene* active_ = nullptr;
    std::vector<SceneSource> sources_;
    std::vector<std::shared_ptr<SceneLoadOperation>> pending_;
    std::vector<SceneLoadedSubscription> sceneLoaded_;
    SceneLoadedToken nextSceneLoadedToken_ = 1;
};

}  // namespace Engine

/*
 * Holds the root objects of each scene and takes whole scenes through loading, activation and
 * unloading. A root's transform stores its index in the scene's list, so removing a root leaves an
 * empty slot that a later call to roots() closes up. A load adds an empty scene, makes it active,
 * lets a source fill it, unloads the others in Single mode and then tells the subscribers. An
 * unload parks the scene in unloaded_ until its objects are destroyed and ReleaseUnloadedScenes
 * drops it. Queued requests wait in pending_ until ProcessPending runs them through the same
 * immediate calls.
 */
#include "engine/core/Scene.h"

#include <algorithm>
#include <exception>

#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StructureRevision.h"
#include "engine/core/Transform.h"

namespace Engine {

// ---- Scene ------------------------------------------------------------------------------

Scene::Scene(std::string name, int handle) : name_(std::move(name)), handle_(handle) {}

Scene::~Scene() {
    while (!roots_.empty()) roots_.pop_back();
}

std::vector<SceneObject*> Scene::GetRootGameObjects() const {
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (const auto& r : roots_)
        if (r != nullptr && !r->IsDestroyRequested()) out.push_back(r.get());
    return out;
}

std::vector<std::unique_ptr<SceneObject>>& Scene::roots() noexcept {
    // Removing empty slots shifts later roots down, so their stored indices must be rewritten
    // before TakeRoot uses them again. Indices held across this call can go stale.
    if (emptySlots_ > 0) {
        std::erase_if(roots_, [](const std::unique_ptr<SceneObject>& r) { return r == nullptr; });
        emptySlots_ = 0;
        RenumberRoots(0);
    }
    return roots_;
}

void Scene::RenumberRoots(std::size_t from) noexcept {
    for (std::size_t i = from; i < roots_.size(); ++i) roots_[i]->transform()->slot_ = i;
}

void Scene::AddRoot(std::unique_ptr<SceneObject> object, int index) {
    NoteSceneStructureChanged();
    if (index < 0) {  // last: no need to close up the empty slots first
        object->transform()->slot_ = roots_.size();
        roots_.push_back(std::move(object));
        return;
    }
    auto& all = roots();
    if (index < 0 || index > static_cast<int>(all.size())) index = static_cast<int>(all.size());
    // Inserting X at 1 into [A, C] gives [A, X, C]: only slots from 1 on have changed, so A keeps
    // its number.
    all.insert(all.begin() + index, std::move(object));
    RenumberRoots(static_cast<std::size_t>(index));
}

std::unique_ptr<SceneObject> Scene::TakeRoot(SceneObject* object) {
    const std::size_t slot = object->transform()->slot_;
    // The stored slot counts only if it really holds this object; a child or a root of another
    // scene fails the test and the list stays as it is.
    if (slot >= roots_.size() || roots_[slot].get() != object) return nullptr;
    std::unique_ptr<SceneObject> owned = std::move(roots_[slot]);
    NoteSceneStructureChanged();
    ++emptySlots_;
    // Trailing gaps are dropped at once: taking C from [A, empty, C] raises emptySlots_ to 2, then
    // two slots are popped and it is back at 0.
    while (!roots_.empty() && roots_.back() == nullptr) {
        roots_.pop_back();
        --emptySlots_;
    }
    return owned;
}

void Scene::DestroyAllNow() {
    // roots() is called again each round because destruction can leave gaps and run callbacks that
    // change the list; after it, back() is a real object. The loop ends only if DestroyNow takes
    // the root out.
    LifecycleDriver& driver = Runtime::Current().lifecycle();
    while (!roots().empty()) driver.DestroyNow(*roots_.back());
}

// ---- SceneManager -----------------------------------------------------------------------

SceneManager::SceneManager() {
    // Takes handle 1 and stays outside scenes_, so loads, unloads and name lookups don't reach it.
    persistent_ = std::make_unique<Scene>("DontDestroyOnLoad", nextHandle_++);
    CreateScene("Main");
}

SceneManager::~SceneManager() = default;

// Not to be called after DestroyAllNow, which leaves active_ null.
Scene& SceneManager::GetActiveScene() const { return *active_; }

bool SceneManager::SetActiveScene(Scene& scene) {
    for (const auto& s : scenes_)
        if (s.get() == &scene) {
            active_ = &scene;
            return true;
        }
    return false;
}

std::vector<Scene*> SceneManager::loadedScenes() const {
    std::vector<Scene*> out;
    for (const auto& s : scenes_) out.push_back(s.get());
    return out;
}

Scene* SceneManager::GetSceneByName(std::string_view name) const {
    for (const auto& s : scenes_)
        if (s->name() == name) return s.get();
    return nullptr;
}

Scene& SceneManager::CreateScene(std::string name) {
    scenes_.push_back(std::make_unique<Scene>(std::move(name), nextHandle_++));
    NoteSceneStructureChanged();
    if (active_ == nullptr) active_ = scenes_.back().get();
    return *scenes_.back();
}

void SceneManager::AddSceneSource(SceneSource source) { sources_.push_back(std::move(source)); }

bool SceneManager::Populate(const std::string& name, Scene& scene) {
    // The source added last is asked first, so it can override an earlier one for the same name.
    for (auto it = sources_.rbegin(); it != sources_.rend(); ++it)
        if ((*it)(name, scene)) return true;
    return false;
}

Scene& SceneManager::LoadScene(const std::string& name, LoadSceneMode mode) {
    auto scene = std::make_unique<Scene>(name, nextHandle_++);
    Scene* raw = scene.get();
    // New objects made by the source go into the new scene.
    Scene* previousActive = active_;
    scenes_.push_back(std::move(scene));
    NoteSceneStructureChanged();
    active_ = raw;
    bool known = false;
    try {
        known = Populate(name, *raw);
    } catch (...) {
        // Restoring the old active scene first keeps Unload from picking a replacement through
        // EnsureActiveScene.
        active_ = previousActive;
        Unload(*raw);
        throw;
    }
    if (!known) {
        active_ = previousActive;
        Unload(*raw);
        throw NotFoundError("Scene '" + name + "' couldn't be loaded: no scene source knows it");
    }
    if (mode == LoadSceneMode::Single) {
        // Unload erases from scenes_, so the scenes to drop are collected first instead of being
        // unloaded inside the loop.
        std::vector<Scene*> others;
        for (const auto& s : scenes_)
            if (s.get() != raw) others.push_back(s.get());
        for (Scene* s : others) Unload(*s);
    }
    // A source may have switched the active scene while filling this one, so it is set again
    // before the handlers run. This happens in Additive mode too.
    active_ = raw;
    NotifySceneLoaded(*raw, mode);
    return *raw;
}

SceneManager::SceneLoadedToken SceneManager::SubscribeSceneLoaded(SceneLoadedHandler handler) {
    const SceneLoadedToken token = nextSceneLoadedToken_++;
    // The shared pointer lets the snapshot in NotifySceneLoaded keep a handler alive even when it
    // unsubscribes itself while running.
    sceneLoaded_.push_back({token, std::make_shared<SceneLoadedHandler>(std::move(handler))});
    return token;
}

bool SceneManager::UnsubscribeSceneLoaded(SceneLoadedToken token) {
    const auto it = std::find_if(sceneLoaded_.begin(), sceneLoaded_.end(),
                                 [&](const SceneLoadedSubscription& s) { return s.token == token; });
    if (it == sceneLoaded_.end()) return false;
    sceneLoaded_.erase(it);
    return true;
}

void SceneManager::NotifySceneLoaded(Scene& scene, LoadSceneMode mode) {
    // Handlers may subscribe and unsubscribe while they run: walk a snapshot and skip the
    // subscriptions removed meanwhile.
    const std::vector<SceneLoadedSubscription> snapshot = sceneLoaded_;
    for (const SceneLoadedSubscription& subscription : snapshot) {
        const bool current = std::any_of(sceneLoaded_.begin(), sceneLoaded_.end(), [&](const SceneLoadedSubscription& s) {
            return s.token == subscription.token;
        });
        if (!current || !*subscription.handler) continue;
        try {
            (*subscription.handler)(scene, mode);
        } catch (const std::exception& e) {
            LogEscapedException("scene-loaded handler of '" + scene.name() + "'", e);
        } catch (...) {
            LogEscapedUnknown("scene-loaded handler of '" + scene.name() + "'");
        }
    }
}

void SceneManager::Unload(Scene& scene) {
    auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](const auto& s) { return s.get() == &scene; });
    if (it == scenes_.end()) return;
    std::unique_ptr<Scene> owned = std::move(*it);
    scenes_.erase(it);
    NoteSceneStructureChanged();
    owned->SetLoaded(false);
    LifecycleDriver& driver = Runtime::Current().lifecycle();
    // Destruction is only requested here, so the scene must outlive this call; unloaded_ takes
    // ownership of it below.
    for (SceneObject* root : owned->GetRootGameObjects()) driver.RequestDestroy(*root, 0.0f);
    unloaded_.push_back(std::move(owned));
    if (active_ == &scene) {
        active_ = nullptr;
        EnsureActiveScene();
    }
}

void SceneManager::EnsureActiveScene() {
    if (active_ != nullptr) return;
    if (scenes_.empty()) CreateScene("Main");
    active_ = scenes_.front().get();
}

bool SceneManager::UnloadScene(const std::string& name) {
    Scene* scene = GetSceneByName(name);
    if (scene == nullptr || scenes_.size() == 1) return false;
    Unload(*scene);
    return true;
}

std::shared_ptr<SceneLoadOperation> SceneManager::LoadSceneAsync(const std::string& name, LoadSceneMode mode) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->mode_ = mode;
    pending_.push_back(op);
    return op;
}

std::shared_ptr<SceneLoadOperation> SceneManager::UnloadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoadOperation>();
    op->name_ = name;
    op->unload_ = true;
    pending_.push_back(op);
    return op;
}

void SceneManager::ProcessPending() {
    std::vector<std::shared_ptr<SceneLoadOperation>> batch;
    // Swapping empties the queue first: requests made by sources or handlers during this batch
    // wait for the next call, and the vector being walked isn't changed under the loop.
    batch.swap(pending_);
    for (auto& op : batch) {
        if (op->unload_) {
            op->succeeded_ = UnloadScene(op->name_);
        } else {
            try {
                LoadScene(op->name_, op->mode_);
                op->succeeded_ = true;
            } catch (const std::exception& e) {
                LogEscapedException("loading scene '" + op->name_ + "'", e);
            }
        }
        // Set after a failure too, so a poller must read Succeeded() to learn the outcome.
        op->done_ = true;
    }
}

void SceneManager::ReleaseUnloadedScenes() {
    std::erase_if(unloaded_, [](const std::unique_ptr<Scene>& s) { return s->roots().empty(); });
}

void SceneManager::DestroyAllNow() {
    for (auto& s : unloaded_) s->DestroyAllNow();
    unloaded_.clear();
    while (!scenes_.empty()) {
        scenes_.back()->DestroyAllNow();
        scenes_.pop_back();
    }
    active_ = nullptr;
    persistent_->DestroyAllNow();
}

}  // namespace Engine

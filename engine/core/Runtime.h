#pragma once
// The engine runtime: one per process (tests make one per test). It owns the scenes,
// the frame clock, the task and invocation schedulers, the device profile, the
// preferences store and the random generator, and runs the frame loop.
//
// One frame (Step):
//   input hooks -> queued scene loads -> pending Start calls -> fixed steps (0.02 s of
//   accumulated scaled time each) -> Update -> tasks resumed -> delayed invocations ->
//   LateUpdate -> render hooks -> end-of-frame destruction.
// Tests drive frames with Step(dt) and never sleep.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Input.h"

namespace Engine {

class SceneManager;
class TaskScheduler;
class InvokeScheduler;
class LifecycleDriver;
class Preferences;
class Random;
class WebService;
class AssetBundleRegistry;
struct DeviceProfile;

struct RuntimeOptions {
    /// Device profile; the default is the product's target phone.
    std::shared_ptr<DeviceProfile> device;
    /// Writable per-user folder (preferences, downloaded content). Empty: preferences
    /// live in memory only.
    std::filesystem::path dataFolder;
    /// Read-only folder of the app package.
    std::filesystem::path packageFolder;
    /// Seed of the engine's random generator; 0 picks one from the clock.
    unsigned randomSeed = 0;
};

/// Where frame hooks run: Input before everything, Update right after the components'
/// Update (tweens), Render after LateUpdate.
enum class FramePhase { Input, Update, Render };

class Runtime {
public:
    explicit Runtime(RuntimeOptions options = {});
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    /// The runtime of this process; InvalidOperationError when there is none.
    static Runtime& Current();
    static Runtime* TryCurrent() noexcept;

    /// Runs one frame of `dt` seconds (unscaled).
    void Step(float dt);
    /// Runs `frames` frames of `dt` seconds each.
    void StepFrames(int frames, float dt);

    void SendApplicationQuit();
    void SendApplicationFocus(bool hasFocus);
    void SendApplicationPause(bool paused);
    /// Set by Application::Quit (or a script); the host's run loop ends on it.
    bool quitRequested() const noexcept { return quitRequested_; }
    int exitCode() const noexcept { return exitCode_; }
    void RequestQuit(int exitCode = 0) noexcept {
        quitRequested_ = true;
        exitCode_ = exitCode;
    }

    using HookId = int;
    HookId AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(HookId id);

    SceneManager& scenes() noexcept { return *scenes_; }
    TaskScheduler& tasks() noexcept { return *tasks_; }
    InvokeScheduler& invokes() noexcept { return *invokes_; }
    LifecycleDriver& lifecycle() noexcept { return *lifecycle_; }
    FrameClock& clock() noexcept { return clock_; }
    DeviceProfile& device() noexcept { return *device_; }
    Preferences& preferences() noexcept { return *preferences_; }
    Random& random() noexcept { return *random_; }
    InputState& input() noexcept { return input_; }
    /// The web-request worker, started on first use.
    WebService& web();
    /// The asset bundle registry (open bundles, their loader), created on first use.
    AssetBundleRegistry& bundles();
    /// The UI layer's pointer queries (null until the UI event system registers).
    const UiPointerQueries* uiPointerQueries() const noexcept { return uiQueries_.get(); }
    void SetUiPointerQueries(std::shared_ptr<UiPointerQueries> queries) { uiQueries_ = std::move(queries); }
    const RuntimeOptions& options() const noexcept { return options_; }
    /// True while Step runs.
    bool inFrame() const noexcept { return inFrame_; }
    /// The scene tree's shape as a revision number (see StructureRevision.h).
    std::uint64_t structureRevision() const noexcept { return structureRevision_; }
    void NoteStructureChanged() noexcept { ++structureRevision_; }

    /// Per-runtime services of engine layers the core does not know (renderer, audio,
    /// UI events, tweens): one instance per type, made on first use as T(Runtime&) and
    /// destroyed, newest first, after every scene object (so OnDestroy may still use them).
    template <class T>
    T& Subsystem() {
        if (T* found = FindSubsystem<T>()) return *found;
        auto made = std::make_shared<T>(*this);
        T& ref = *made;
        subsystems_.emplace_back(std::type_index(typeid(T)), std::move(made));
        return ref;
    }
    /// The subsystem of type T, or null when none was made.
    template <class T>
    T* FindSubsystem() const noexcept {
        for (const auto& [type, ptr] : subsystems_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(ptr.get());
        return nullptr;
    }

private:
    void RunHooks(FramePhase phase);
    void RunFixedSteps();

    RuntimeOptions options_;
    FrameClock clock_;
    std::unique_ptr<LifecycleDriver> lifecycle_;
    std::unique_ptr<TaskScheduler> tasks_;
    std::unique_ptr<InvokeScheduler> invokes_;
    std::unique_ptr<SceneManager> scenes_;
    std::shared_ptr<DeviceProfile> device_;
    std::unique_ptr<Preferences> preferences_;
    std::unique_ptr<Random> random_;
    std::unique_ptr<WebService> web_;
    std::unique_ptr<AssetBundleRegistry> bundles_;
    InputState input_;
    std::shared_ptr<UiPointerQueries> uiQueries_;
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> subsystems_;
    struct Hook {
        HookId id;
        FramePhase phase;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    HookId nextHook_ = 1;
    bool inFrame_ = false;
    std::uint64_t structureRevision_ = 1;
    bool quitRequested_ = false;
    int exitCode_ = 0;
    Runtime* previous_ = nullptr;
};

/// Runs one frame of the current runtime.
void Step(float dt);

}  // namespace Engine

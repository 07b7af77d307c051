/*
 * Owns the engine's services and drives them through a frame in a fixed order. The constructor
 * makes the runtime current before it builds the services, and the destructor takes them down
 * while it is still current, then reinstates the previous one. Step advances the shared clock
 * first, so hooks, lifecycle callbacks, tasks and invocations all work from the same frame times.
 */
#include "engine/core/Runtime.h"

#include <algorithm>
#include <chrono>

#include "engine/assets/AssetBundleRegistry.h"
#include "engine/core/Errors.h"
#include "engine/core/LifecycleDriver.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/StructureRevision.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/platform/Preferences.h"
#include "engine/core/EngineTypes.h"
#include "engine/tasks/InvokeScheduler.h"
#include "engine/tasks/TaskScheduler.h"
#include "engine/web/WebService.h"

namespace Engine {
namespace {
Runtime* g_current = nullptr;  // the runtime whose frame loop is running in this process

// An accumulator short of a full step by rounding, up to this many seconds, still runs the step in
// this frame.
constexpr double kFixedStepEpsilon = 1e-7;
constexpr const char* kPreferencesFile = "prefs.json";
}  // namespace

Runtime::Runtime(RuntimeOptions options) : options_(std::move(options)) {
    // Runtimes may nest, as the destructor restores this pointer; an inner one must therefore be
    // destroyed before the outer.
    previous_ = g_current;
    g_current = this;
    RegisterEngineTypes();
    device_ = options_.device ? options_.device : std::make_shared<DeviceProfile>(DeviceProfile::Default());
    std::filesystem::path prefsFile;
    if (!options_.dataFolder.empty()) prefsFile = options_.dataFolder / kPreferencesFile;
    preferences_ = std::make_unique<Preferences>(prefsFile);
    unsigned seed = options_.randomSeed;
    // The low bit is forced on so that the chosen seed cannot be 0.
    if (seed == 0)
        seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1u;
    random_ = std::make_unique<Random>(seed);
    lifecycle_ = std::make_unique<LifecycleDriver>(clock_);
    tasks_ = std::make_unique<TaskScheduler>(clock_);
    invokes_ = std::make_unique<InvokeScheduler>(clock_);
    scenes_ = std::make_unique<SceneManager>();
}

Runtime::~Runtime() {
    // Objects first (their OnDisable/OnDestroy may still use every service), then the rest.
    scenes_->DestroyAllNow();
    bundles_.reset();  // joins the bundle loader, frees every bundle and asset
    tasks_->StopEverything();
    while (!subsystems_.empty()) subsystems_.pop_back();
    uiQueries_.reset();
    scenes_.reset();
    web_.reset();  // aborts the requests still running and joins the worker
    invokes_.reset();
    tasks_.reset();
    lifecycle_.reset();
    // Comes last so that code run by the teardown above can still reach this runtime through
    // Current().
    g_current = previous_;
}

Runtime& Runtime::Current() {
    if (g_current == nullptr) throw InvalidOperationError("no engine runtime exists");
    return *g_current;
}

Runtime* Runtime::TryCurrent() noexcept { return g_current; }

void NoteSceneStructureChanged() noexcept {
    if (g_current != nullptr) g_current->NoteStructureChanged();
}

AssetBundleRegistry& Runtime::bundles() {
    if (!bundles_) bundles_ = std::make_unique<AssetBundleRegistry>();
    return *bundles_;
}

WebService& Runtime::web() {
    if (!web_) web_ = std::make_unique<WebService>();
    return *web_;
}

void Runtime::Step(float dt) {
    if (inFrame_) throw InvalidOperationError("Runtime::Step called from inside a frame");
    inFrame_ = true;
    // A destructor clears the flag, so an exception leaving Step does not block later frames.
    struct FrameEnd {
        bool& flag;
        ~FrameEnd() { flag = false; }
    } frameEnd{inFrame_};

    if (dt < 0) dt = 0;
    // Only scaled time is capped. With dt 0.5, a maximum of 0.1 and timeScale 2, deltaTime is 0.2
    // while unscaledDeltaTime stays 0.5.
    const float clamped = std::min(dt, clock_.maximumDeltaTime);
    clock_.frameCount += 1;
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = clamped * clock_.timeScale;
    clock_.unscaledTime += dt;
    clock_.time += clock_.deltaTime;

    RunHooks(FramePhase::Input);
    scenes_->ProcessPending();
    lifecycle_->RunPendingStarts();
    RunFixedSteps();
    lifecycle_->RunUpdate();
    RunHooks(FramePhase::Update);
    tasks_->ResumeReady();
    invokes_->RunDue();
    lifecycle_->RunLateUpdate();
    RunHooks(FramePhase::Render);
    input_.pointerEvents.clear();  // delivered in this frame's update
    lifecycle_->ProcessDestroyQueue();
    scenes_->ReleaseUnloadedScenes();
}

void Runtime::StepFrames(int frames, float dt) {
    // A quit requested during a frame lets that frame finish and prevents the next.
    for (int i = 0; i < frames && !quitRequested_; ++i) Step(dt);
}

void Runtime::RunFixedSteps() {
    clock_.fixedAccumulator += clock_.deltaTime;
    const float frameDelta = clock_.deltaTime;
    // A deltaTime of 0.05 with steps of 0.02 runs two steps and carries 0.01 into the next frame.
    while (clock_.fixedAccumulator + kFixedStepEpsilon >= clock_.fixedDeltaTime) {
        clock_.fixedAccumulator -= clock_.fixedDeltaTime;
        clock_.fixedTime += clock_.fixedDeltaTime;
        clock_.inFixedStep = true;
        // Fixed callbacks read the step length as deltaTime; the frame's own value is put back
        // after each step.
        clock_.deltaTime = clock_.fixedDeltaTime;
        lifecycle_->RunFixedUpdate();
        clock_.inFixedStep = false;
        clock_.deltaTime = frameDelta;
    }
    // The tolerance can leave a tiny negative remainder, which is dropped here.
    if (clock_.fixedAccumulator < 0) clock_.fixedAccumulator = 0;
}

void Runtime::SendApplicationQuit() { lifecycle_->SendQuit(); }
void Runtime::SendApplicationFocus(bool hasFocus) { lifecycle_->SendFocus(hasFocus); }
void Runtime::SendApplicationPause(bool paused) { lifecycle_->SendPause(paused); }

Runtime::HookId Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    const HookId id = nextHook_++;
    hooks_.push_back(Hook{id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(HookId id) {
    // The entry is emptied, not erased, because a hook may call this while RunHooks is indexing
    // the vector. A removed hook that was not yet reached is skipped.
    for (auto& h : hooks_)
        if (h.id == id) h.fn = nullptr;
}

void Runtime::RunHooks(FramePhase phase) {
    // Hooks added during this pass lie beyond n and wait for the next run of their phase.
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (hooks_[i].phase != phase || !hooks_[i].fn) continue;
        // Calling a copy keeps the function alive if the hook removes itself or adds another and
        // the vector reallocates.
        std::function<void()> fn = hooks_[i].fn;
        try {
            fn();
        } catch (const std::exception& e) {
            LogEscapedException(phase == FramePhase::Input    ? "input hook"
                                : phase == FramePhase::Update ? "update hook"
                                                              : "render hook",
                                e);
        } catch (...) {
            LogEscapedUnknown("frame hook");
        }
    }
    // No index is in use any more, so emptied entries of every phase can go.
    std::erase_if(hooks_, [](const Hook& h) { return !h.fn; });
}

void Step(float dt) { Runtime::Current().Step(dt); }

}  // namespace Engine

// Cost of the frame loop itself: one Runtime::Step over N active behaviours whose
// Update only bumps a counter, reported as nanoseconds per component.
//
// One Step at dt = 1/60 s walks the behaviour list for Update and for LateUpdate (the
// empty base version here), and for FixedUpdate (empty too) in the frames where the
// 0.02 s fixed step comes due: 5 frames in 6. The frame's other phases (input and render
// hooks, scene loads, pending starts, tasks, invocations, destruction) have nothing to do.
// The "WithoutFixedStep" variant moves the fixed step beyond the run to show the
// Update + LateUpdate walks alone.
//
// The "WithUi" variant adds the UI system, as a scene with a screen has it: one root canvas
// holding a few images and a label, beside the N plain behaviours (which have no UI
// component). There is no render back end (a headless run), so the UI's share is fitting
// the root canvases and the pointer-event pass; it is compared with the same frame without
// the UI (BM_FrameStep) at each size.
//
// The "WithUiDrawn" variant is the same frame with an off-screen back end (a small 360 x 640
// screen, so the software renderer's share stays small): the UI builds its batches and
// emits its quads every frame although nothing changes. The "IdleUi" cases scale the UI
// itself: N small images under one canvas, nothing changing between frames. IdleUiFrame is
// a whole drawn Step; IdleUiEmit times only the UI draw source (fitting the root canvases,
// building the batches, emitting the quads), which an unchanged UI repeats every frame, and
// IdleUiRaycast one pointer ray cast (a frame with pointer input makes one per pointer);
// both as ns per graphic. The UI keeps its canvas walk and the transforms their world
// matrices while nothing changes; the "UiEmitAfter" cases show what a change costs the next
// emit: a screen size change (the canvas is fitted anew, so every image's world matrix is
// recomputed) and activating or deactivating one image (the canvas walk is made again).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Backends.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDraw.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Ticker final : public Engine::Behaviour {
public:
    std::uint64_t ticks() const noexcept { return ticks_; }

protected:
    void Update() override { ++ticks_; }

private:
    std::uint64_t ticks_ = 0;
};

void AddScreen() {
    using Engine::SceneObject;
    SceneObject* canvas = SceneObject::Create("canvas", SceneObject::TransformKind::Rect);
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    for (int i = 0; i < 8; ++i)
        SceneObject::Create("image " + std::to_string(i), canvas->transform(), SceneObject::TransformKind::Rect)
            ->AddComponent<Engine::Image>();
    SceneObject::Create("label", canvas->transform(), SceneObject::TransformKind::Rect)
        ->AddComponent<Engine::Text>()
        ->SetText("Balance 1,000");
}

constexpr int kScreenWidth = 360;
constexpr int kScreenHeight = 640;

Engine::RuntimeOptions Options(bool drawn) {
    Engine::RuntimeOptions options;
    options.randomSeed = 1;
    if (drawn) {
        options.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        options.device->screenWidth = kScreenWidth;
        options.device->screenHeight = kScreenHeight;
    }
    return options;
}

void UseOffscreenBackend(Engine::Runtime& runtime) {
    runtime.Subsystem<Engine::RenderSystem>().SetBackend(Engine::MakeOffscreenBackend(kScreenWidth, kScreenHeight));
}

void RunFrames(benchmark::State& state, bool fixedSteps, bool ui = false, bool drawn = false) {
    const auto count = static_cast<int>(state.range(0));
    Engine::Runtime runtime(Options(drawn));
    if (!fixedSteps) Engine::Time::SetFixedDeltaTime(1.0e6f);
    if (ui) AddScreen();
    if (drawn) UseOffscreenBackend(runtime);
    Ticker* last = nullptr;
    for (int i = 0; i < count; ++i)
        last = Engine::SceneObject::Create("ticker " + std::to_string(i))->AddComponent<Ticker>();
    runtime.Step(kFrame);  // runs every Start; later frames only run the per-frame callbacks

    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) runtime.Step(kFrame);
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;

    if (last == nullptr || last->ticks() != static_cast<std::uint64_t>(state.iterations()) + 1)
        state.SkipWithError("a behaviour missed an Update");
    state.counters["ns_per_component"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * static_cast<double>(count));
}

void BM_FrameStep(benchmark::State& state) { RunFrames(state, true); }
void BM_FrameStepWithoutFixedStep(benchmark::State& state) { RunFrames(state, false); }
void BM_FrameStepWithUi(benchmark::State& state) { RunFrames(state, true, true); }
void BM_FrameStepWithUiDrawn(benchmark::State& state) { RunFrames(state, true, true, true); }

/// One canvas holding `count` 2 x 2 pixel images spread over the screen.
void AddImages(int count) {
    using Engine::SceneObject;
    SceneObject* canvas = SceneObject::Create("canvas", SceneObject::TransformKind::Rect);
    canvas->AddComponent<Engine::Canvas>();
    canvas->AddComponent<Engine::GraphicRaycaster>();
    for (int i = 0; i < count; ++i) {
        SceneObject* o =
            SceneObject::Create("image " + std::to_string(i), canvas->transform(), SceneObject::TransformKind::Rect);
        o->AddComponent<Engine::Image>();
        o->rectTransform()->SetSizeDelta({2, 2});
        o->rectTransform()->SetAnchoredPosition(
            {static_cast<float>(i % 170) * 2.0f - 170.0f, static_cast<float>((i / 170) % 300) * 2.0f - 300.0f});
    }
}

void ReportPerGraphic(benchmark::State& state, std::chrono::steady_clock::time_point begin) {
    const std::chrono::duration<double, std::nano> elapsed = std::chrono::steady_clock::now() - begin;
    state.counters["ns_per_graphic"] =
        elapsed.count() / (static_cast<double>(state.iterations()) * static_cast<double>(state.range(0)));
}

void BM_IdleUiFrame(benchmark::State& state) {
    Engine::Runtime runtime(Options(true));
    AddImages(static_cast<int>(state.range(0)));
    UseOffscreenBackend(runtime);
    runtime.Step(kFrame);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) runtime.Step(kFrame);
    ReportPerGraphic(state, begin);
    state.counters["quads"] =
        static_cast<double>(runtime.Subsystem<Engine::RenderSystem>().lastDrawList().quads.size());
}

/// A drawn runtime holding `count` idle images, one frame run (canvas fitted, laid out).
struct IdleImages {
    Engine::Runtime runtime{Options(true)};
    explicit IdleImages(int count) {
        AddImages(count);
        UseOffscreenBackend(runtime);
        runtime.Step(kFrame);
    }
};

void BM_IdleUiEmit(benchmark::State& state) {
    IdleImages scene(static_cast<int>(state.range(0)));
    Engine::DrawList list;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        list.Clear();
        Engine::EmitUiQuads(list);
    }
    ReportPerGraphic(state, begin);
    if (list.quads.size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("an image was not drawn");
}

/// IdleUiEmit with `change` made before every emit.
template <class Change>
void EmitAfter(benchmark::State& state, Change change) {
    IdleImages scene(static_cast<int>(state.range(0)));
    Engine::SceneObject* canvas = Engine::SceneObject::Find("canvas");
    Engine::DrawList list;
    int frame = 0;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        change(*canvas, ++frame);
        list.Clear();
        Engine::EmitUiQuads(list);
    }
    ReportPerGraphic(state, begin);
    if (list.quads.size() + 1 < static_cast<std::size_t>(state.range(0))) state.SkipWithError("an image was not drawn");
}

void BM_UiEmitAfterScreenResize(benchmark::State& state) {
    EmitAfter(state, [](Engine::SceneObject&, int frame) {
        Engine::Runtime::Current().device().screenWidth = kScreenWidth - frame % 2;
    });
}

void BM_UiEmitAfterActivation(benchmark::State& state) {
    EmitAfter(state, [](Engine::SceneObject& canvas, int frame) {
        canvas.transform()->GetChild(0)->sceneObject()->SetActive(frame % 2 == 0);
    });
}

void BM_IdleUiRaycast(benchmark::State& state) {
    IdleImages scene(static_cast<int>(state.range(0)));
    const Engine::Vector2 pointer{10.0f, 20.0f};  // over the first image
    bool hit = false;
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) hit = Engine::RaycastTopmost(pointer).isValid();
    ReportPerGraphic(state, begin);
    if (!hit) state.SkipWithError("the pointer hit no image");
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond)->UseRealTime();
}

BENCHMARK(BM_FrameStep)->Apply(Sizes);
BENCHMARK(BM_FrameStepWithoutFixedStep)->Apply(Sizes);
BENCHMARK(BM_FrameStepWithUi)->Apply(Sizes);
BENCHMARK(BM_FrameStepWithUiDrawn)->Apply(Sizes);
BENCHMARK(BM_IdleUiFrame)->Apply(Sizes);
BENCHMARK(BM_IdleUiEmit)->Apply(Sizes);
BENCHMARK(BM_UiEmitAfterScreenResize)->Apply(Sizes);
BENCHMARK(BM_UiEmitAfterActivation)->Apply(Sizes);
BENCHMARK(BM_IdleUiRaycast)->Apply(Sizes);

}  // namespace

BENCHMARK_MAIN();

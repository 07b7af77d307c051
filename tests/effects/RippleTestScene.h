#pragma once
// A small screen for the ripple's picture tests: stripes and squares drawn by a draw
// source, a camera with a ripple, one ripple started after the first frame.
#include <memory>

#include "effects/RippleEffect.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"

namespace RippleTest {

class RippleScene {
public:
    static constexpr int kWidth = 90;
    static constexpr int kHeight = 160;
    static constexpr float kFrame = 1.0f / 30.0f;
    /// The frame the pictures are taken of: the ripple is 0.4 s old then.
    static constexpr int kShotFrame = 13;

    explicit RippleScene(std::unique_ptr<Engine::RenderBackend> backend, bool emit = true) {
        auto& render = runtime.Subsystem<Engine::RenderSystem>();
        render.SetBackend(std::move(backend));
        render.AddDrawSource(0, [](Engine::DrawList& list) { DrawArt(list); });
        Engine::SceneObject* object = Engine::SceneObject::Create("Main Camera");
        auto* camera = object->AddComponent<Engine::Camera>();
        camera->SetBackgroundColor(Engine::Color(0.1f, 0.15f, 0.3f, 1));
        ripple = object->AddComponent<Orvane::RippleEffect>();
        ripple->c = camera;
        runtime.Step(kFrame);  // frame 1: the ripple's start
        if (emit) ripple->Emit(0.45f, 0.55f);
    }

    Engine::RenderBackend& backend() { return *runtime.Subsystem<Engine::RenderSystem>().backend(); }
    /// Steps to the end of frame kShotFrame.
    void StepToShot() { runtime.StepFrames(kShotFrame - 1, kFrame); }

    Engine::Runtime runtime{Options()};
    Orvane::RippleEffect* ripple = nullptr;

private:
    static Engine::RuntimeOptions Options() {
        Engine::RuntimeOptions o;
        o.randomSeed = 7;
        o.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        o.device->screenWidth = kWidth;
        o.device->screenHeight = kHeight;
        return o;
    }

    static Engine::DrawQuad Quad(float x, float y, float w, float h, const Engine::Color& tint) {
        Engine::DrawQuad q;
        q.corners[0] = {x, y};
        q.corners[1] = {x, y + h};
        q.corners[2] = {x + w, y + h};
        q.corners[3] = {x + w, y};
        q.tint = tint;
        return q;
    }

    /// Vertical stripes under a grid of squares.
    static void DrawArt(Engine::DrawList& list) {
        for (int x = 0; x < kWidth; x += 10) list.Add(Quad(static_cast<float>(x), 0, 5, kHeight, Engine::Color(0.9f, 0.8f, 0.2f, 1)));
        for (int y = 4; y < kHeight; y += 16)
            for (int x = 2; x < kWidth; x += 16)
                list.Add(Quad(static_cast<float>(x), static_cast<float>(y), 8, 8, Engine::Color(0.2f, 0.8f, 0.9f, 1)));
    }
};

}  // namespace RippleTest

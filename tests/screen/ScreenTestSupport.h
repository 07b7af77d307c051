#pragma once
// A runtime on a chosen device profile with the common mask in a screen-space canvas: the
// adapter's object sits at the screen's centre and its four black bars are pivoted on
// their outer edge, so a bar placed at +-half the screen reaches in from that edge.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "screen/SafeAreaRect.h"
#include "screen/ScreenAdapter.h"
#include "screen/ScreenTypes.h"

namespace ScreenTest {

using Engine::SceneObject;
using Engine::Vector2;

inline Engine::DeviceProfile Device(const std::string& name) {
    std::string error;
    auto profile = Engine::DeviceProfile::Parse(name, &error);
    if (!profile) ADD_FAILURE() << error;
    return profile.value_or(Engine::DeviceProfile::Default());
}

class ScreenFixture : public ::testing::Test {
protected:
    ScreenFixture() {
        Orvane::RegisterScreenTypes();
        Engine::Log::AddSink(log);
    }
    ~ScreenFixture() override {
        runtime.reset();
        Engine::Log::RemoveSink(log);
    }

    /// A fresh runtime on `device` (a preset name or "WxH").
    void Boot(const std::string& device) {
        canvas = nullptr;
        runtime.reset();
        Engine::RuntimeOptions options;
        options.device = std::make_shared<Engine::DeviceProfile>(Device(device));
        options.randomSeed = 7;
        runtime = std::make_unique<Engine::Runtime>(std::move(options));
        Engine::Time::SetFixedDeltaTime(0.02f);
    }

    Engine::DeviceProfile& device() { return runtime->device(); }

    SceneObject* Canvas() {
        if (canvas == nullptr) {
            canvas = SceneObject::Create("Canvas", SceneObject::TransformKind::Rect);
            canvas->AddComponent<Engine::Canvas>();
        }
        return canvas;
    }

    /// The common mask with its four bars.
    Orvane::ScreenAdapter* MakeAdapter(const std::string& name = "CommonMask") {
        SceneObject* root = SceneObject::Create(name, Canvas()->transform(), SceneObject::TransformKind::Rect);
        auto* adapter = root->AddComponent<Orvane::ScreenAdapter>();
        auto bar = [&](const char* barName, Vector2 pivot) {
            SceneObject* o = SceneObject::Create(barName, root->transform(), SceneObject::TransformKind::Rect);
            o->rectTransform()->SetPivot(pivot);
            o->AddComponent<Engine::Image>()->SetColor(Engine::Color::black);
            return Engine::Ref<Engine::RectTransform>(o->rectTransform());
        };
        adapter->left = bar("left", {0.0f, 0.5f});
        adapter->right = bar("right", {1.0f, 0.5f});
        adapter->bottom = bar("bottom", {0.5f, 0.0f});
        adapter->top = bar("top", {0.5f, 1.0f});
        return adapter;
    }

    /// A full-screen panel registered with `order` (set before it is enabled).
    Orvane::SafeAreaRect* MakePanel(const std::string& name, int order, bool clipUnsafe = false) {
        SceneObject* o = SceneObject::Create(name, Canvas()->transform(), SceneObject::TransformKind::Rect);
        o->SetActive(false);
        auto* panel = o->AddComponent<Orvane::SafeAreaRect>();
        panel->order = order;
        panel->m_clipUnsafe = clipUnsafe;
        o->SetActive(true);
        return panel;
    }

    static bool Shown(const Engine::Ref<Engine::RectTransform>& bar) { return bar->sceneObject()->activeSelf(); }

    std::shared_ptr<Engine::MemoryLogSink> log = std::make_shared<Engine::MemoryLogSink>();
    std::unique_ptr<Engine::Runtime> runtime;
    SceneObject* canvas = nullptr;
};

}  // namespace ScreenTest

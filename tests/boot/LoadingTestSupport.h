#pragma once
// Shared fixture of the loading-screen tests: a runtime on a portrait phone screen and the
// demo's loading-screen template (demo/loading) instantiated with its own art, each PNG
// standing in for the sprite of the same name that the packed atlas would hold.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "boot/LoadingTypes.h"
#include "boot/StartLanguage.h"
#include "boot/UIInitLoading.h"
#include "engine/core/RectTransform.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/templates/Instantiate.h"
#include "engine/templates/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/LoadingArt.h"

namespace LoadingTest {

namespace fs = std::filesystem;

/// The repository root (tests/boot/../..).
inline fs::path RepoRoot() { return fs::path(__FILE__).parent_path().parent_path().parent_path(); }
inline fs::path LoadingSource() { return RepoRoot() / "demo" / "loading"; }
inline fs::path DataDir() { return RepoRoot() / "tests" / "data" / "boot"; }

inline std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

/// The loading-screen art; a PNG that cannot be decoded fails the test.
struct LoadingArt : TestSupport::LoadingArt {
    LoadingArt() {
        onError = [](const std::string& message) { ADD_FAILURE() << message; };
    }
};

class LoadingFixture : public ::testing::Test {
protected:
    static Engine::RuntimeOptions Options(int width, int height) {
        Engine::RuntimeOptions o;
        o.randomSeed = 5;
        o.device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
        o.device->screenWidth = width;
        o.device->screenHeight = height;
        return o;
    }

    explicit LoadingFixture(int width = 1080, int height = 1920) : runtime(Options(width, height)) {
        RegisterLoadingTypes();
    }

    /// Instantiates the template; its Start runs with the next frame.
    Orvane::UIInitLoading* Make() {
        const auto document = Engine::TemplateDocument::Parse(Slurp(LoadingSource() / "uiinitloading.template.json"),
                                                              "uiinitloading");
        root = Engine::Instantiate(*document, nullptr, false,
                                   [this](const std::string& bundle, const std::string& asset,
                                          const Engine::TypeInfo*) { return art.Resolve(bundle, asset); });
        return root ? root->GetComponent<Orvane::UIInitLoading>() : nullptr;
    }

    /// Makes the screen and runs its start.
    Orvane::UIInitLoading* MakeStarted() {
        Orvane::UIInitLoading* screen = Make();
        runtime.Step(0.016f);
        return screen;
    }

    /// A press and release at the centre of `button`, through the UI's pointer events.
    void Click(Engine::Button* button) {
        const auto corners = button->sceneObject()->rectTransform()->GetWorldCorners();
        const Engine::Vector2 centre((corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2);
        auto& input = runtime.input();
        input.mousePosition = centre;
        input.mouseButtons[0] = true;
        runtime.Step(0.016f);
        input.mouseButtons[0] = false;
        runtime.Step(0.016f);
    }

    static bool Shown(const Engine::Component* c) { return c != nullptr && c->sceneObject()->activeSelf(); }

    Engine::Runtime runtime;
    LoadingArt art;
    Engine::SceneObject* root = nullptr;
};

}  // namespace LoadingTest

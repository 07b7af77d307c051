#include "app/HostRun.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Registry.h"
#include "foundation/FoundationTypes.h"
#include "net/NetTypes.h"
#include "resources/ResourcesTypes.h"

namespace Orvane::App {
namespace {

constexpr int kDefaultFrames = 120;

int Fail(const std::string& reason) {
    std::fprintf(stderr, "orvane: %s\n", reason.c_str());
    return 1;
}

}  // namespace

int RunHost(const CommandLine& options) {
    if (options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    Engine::Log::SetMinLevel(options.logLevel);

    auto device = std::make_shared<Engine::DeviceProfile>(Engine::DeviceProfile::Default());
    if (!options.device.empty()) {
        std::string error;
        auto parsed = Engine::DeviceProfile::Parse(options.device, &error);
        if (!parsed) return Fail(error);
        *device = *parsed;
    }
    if (!options.packageFolder.empty() && !std::filesystem::is_directory(options.packageFolder))
        return Fail("package folder not found: " + options.packageFolder);
    if (options.display == DisplayMode::Window || options.display == DisplayMode::Screenshot)
        return Fail("this build runs headless only (no window or screenshot back end yet)");

    // Log to stderr, and to a file in the data folder when there is one.
    Engine::Log::AddSink(std::make_shared<Engine::StderrLogSink>());
    if (!options.dataFolder.empty())
        Engine::Log::AddSink(std::make_shared<Engine::FileLogSink>(
            (std::filesystem::path(options.dataFolder) / "orvane.log").string()));

    Engine::RuntimeOptions runtimeOptions;
    runtimeOptions.device = device;
    runtimeOptions.dataFolder = options.dataFolder;
    runtimeOptions.packageFolder = options.packageFolder;
    Engine::Runtime runtime(std::move(runtimeOptions));

    RegisterFoundationTypes();
    RegisterNetTypes();
    RegisterResourcesTypes();
    if (options.api) {
        std::fputs(Engine::DumpApi(Engine::Registry::Instance()).c_str(), stdout);
        return 0;
    }

    const int fps = device->targetFrameRate > 0 ? device->targetFrameRate : 60;
    const float dt = 1.0f / static_cast<float>(fps);
    int frames = kDefaultFrames;
    if (options.frames) frames = *options.frames;
    if (options.seconds) frames = static_cast<int>(std::ceil(*options.seconds * fps));

    for (int i = 0; i < frames && !runtime.quitRequested(); ++i) runtime.Step(dt);
    runtime.SendApplicationQuit();
    Engine::Log::Info("orvane: ran " + std::to_string(Engine::Time::frameCount()) + " frames headless");
    return runtime.exitCode();
}

}  // namespace Orvane::App

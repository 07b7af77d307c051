#include "app/HostRun.h"

#include "app/Display.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "boot/BootTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/DeviceProfile.h"
#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Registry.h"
#include "engine/render/FramePacer.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderSystem.h"
#include "script/bind/LuaLsStubs.h"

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

    RegisterBootTypes();  // and everything the boot stands on
    if (options.api) {
        const Engine::Registry& registry = Engine::Registry::Instance();
        const std::string text = options.apiFormat == "luals" ? Orvane::Bind::WriteLuaLsStubs(registry)
                                                              : Engine::DumpApi(registry);
        std::fputs(text.c_str(), stdout);
        return 0;
    }

    const int fps = device->targetFrameRate > 0 ? device->targetFrameRate : 60;
    const float dt = 1.0f / static_cast<float>(fps);
    // A window runs until the app quits unless a budget is given; the others run a budget.
    std::optional<long long> budget;
    if (options.frames) budget = *options.frames;
    if (options.seconds) budget = static_cast<long long>(std::ceil(*options.seconds * fps));

    DisplayChoice display = ChooseDisplay(options, *device, budget.value_or(kDefaultFrames));
    if (!display.error.empty()) return Fail(display.error);
    if (!display.interactive && !budget) budget = kDefaultFrames;
    const bool drawing = display.backend != nullptr;
    if (drawing) runtime.Subsystem<Engine::RenderSystem>().SetBackend(std::move(display.backend));

    Engine::FramePacer pacer(fps);
    for (long long i = 0; (!budget || i < *budget) && !runtime.quitRequested(); ++i)
        runtime.Step(display.interactive ? pacer.WaitForNextFrame() : dt);
    runtime.SendApplicationQuit();
    if (options.display == DisplayMode::Screenshot) {
        Engine::RenderBackend* backend = runtime.Subsystem<Engine::RenderSystem>().backend();
        if (backend && !backend->screenshotWritten())
            return Fail(backend->screenshotError().empty() ? "no screenshot was written" : backend->screenshotError());
    }
    Engine::Log::Info("orvane: ran " + std::to_string(Engine::Time::frameCount()) + " frames" +
                      (display.interactive ? " in a window" : drawing ? " off-screen" : " headless"));
    return runtime.exitCode();
}

}  // namespace Orvane::App

/*
 * Passes a configured CA file to the running web service, doing nothing for an empty setting,
 * without a runtime, or when a file is already set.
 */
#include "boot/CaFile.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Application.h"
#include "engine/web/WebService.h"

namespace Orvane {

void UseConfiguredCaFile(const std::string& caFile) {
    Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
    if (caFile.empty() || runtime == nullptr || !runtime->web().caFile().empty()) return;
    std::filesystem::path path(caFile);
    if (path.is_relative()) path = std::filesystem::path(Engine::Application::streamingAssetsPath()) / path;
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        Engine::Log::Error("config.txt caFile: no such file: " + path.string());
    // Set even when the check failed, so a wrong path is not silently ignored.
    runtime->web().SetCaFile(path.string());
}

}  // namespace Orvane

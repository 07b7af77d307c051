/*
 * Copies one listed file from the package folder to the same relative path in the data folder. All
 * paths are resolved first, then the file is read through a web request, and only after a
 * successful read is a folder created or the target written. Each failure is logged rather than
 * returned, so the awaiting code cannot tell a copied file from a skipped one.
 */
#include "boot/CopyTask.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "boot/PathUtil.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/web/WebRequest.h"

namespace Orvane {

namespace fs = std::filesystem;

// `config` is taken by value so that the coroutine owns it across the suspension at the request.
Engine::Task CopyTask::CopyFile(PathAndName config, int index, int count) {
    (void)index;
    (void)count;
    const fs::path dataFolder = Engine::Application::persistentDataPath();
    const fs::path packageFolder = Engine::Application::streamingAssetsPath();
    if (dataFolder.empty()) {
        Engine::Log::Error("CopyFile: no data folder for \"" + config.pathName + "\"");
        co_return;
    }

    const std::optional<fs::path> target = PathUtil::ResolveInside(dataFolder, config.pathName);
    const std::optional<fs::path> source = PathUtil::ResolveInside(packageFolder, config.pathName);
    if (!target || !source) {
        Engine::Log::Error("CopyFile: refused path outside the data folder: \"" + config.pathName + "\"");
        co_return;
    }
    // Resolved before the request, so that a refused folder ends the step with nothing read.
    std::optional<fs::path> folder;
    if (!config.path.empty()) {
        folder = PathUtil::ResolveInside(dataFolder, config.path);
        if (!folder) {
            Engine::Log::Error("CopyFile: refused folder outside the data folder: \"" + config.path + "\"");
            co_return;
        }
    }

    const std::string uri = PathUtil::FileUri(*source);
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
    request->Send();
    co_await request;
    if (request->result() != Engine::WebRequestResult::Success) {
        Engine::Log::Error(request->error() + " uri = " + uri);
        co_return;
    }

    if (folder) {
        std::error_code ec;
        // The error_code forms report failure without throwing. A failed check counts as "not a
        // directory" and leads to the creation attempt; if that fails too, it is logged and the
        // write below is still tried.
        if (!fs::is_directory(*folder, ec)) {
            fs::create_directories(*folder, ec);
            if (ec) Engine::Log::Error("CopyFile: cannot create folder " + folder->string() + ": " + ec.message());
        }
    }

    const auto bytes = request->data();
    std::string error;
    // The view carries an explicit length, so zero bytes in binary content do not cut the file
    // short.
    if (!Engine::WriteFileAtomically(*target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     &error))
        Engine::Log::Error("CopyFile: " + error);
}

}  // namespace Orvane

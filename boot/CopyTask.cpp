#include "boot/CopyTask.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "boot/BuildConfig.h"
#include "boot/GloablVersionTool.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "boot/VersionInfo.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/web/WebRequest.h"

namespace Orvane {

namespace fs = std::filesystem;

namespace {

/// How one file's copy ended.
struct Stored {
    bool ok = false;
    std::uint64_t bytes = 0;
};

Engine::Task Copy(PathAndName config, Stored& outcome) {
    const fs::path dataFolder = Engine::Application::persistentDataPath();
    const fs::path packageFolder = Engine::Application::streamingAssetsPath();
    if (dataFolder.empty()) {
        Engine::Log::Error("CopyFile: no data folder for \"" + ManifestCsv::EscapeForLog(config.pathName) + "\"");
        co_return;
    }

    const std::optional<fs::path> target = PathUtil::ResolveInside(dataFolder, config.pathName);
    const std::optional<fs::path> source = PathUtil::ResolveInside(packageFolder, config.pathName);
    if (!target || !source) {
        Engine::Log::Error("CopyFile: refused path outside the data folder: \"" + ManifestCsv::EscapeForLog(config.pathName) + "\"");
        co_return;
    }
    std::optional<fs::path> folder;
    if (!config.path.empty()) {
        folder = PathUtil::ResolveInside(dataFolder, config.path);
        if (!folder) {
            Engine::Log::Error("CopyFile: refused folder outside the data folder: \"" + ManifestCsv::EscapeForLog(config.path) + "\"");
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
        if (!fs::is_directory(*folder, ec)) {
            fs::create_directories(*folder, ec);
            if (ec) Engine::Log::Error("CopyFile: cannot create folder " + folder->string() + ": " + ec.message());
        }
    }

    const auto bytes = request->data();
    std::string error;
    if (!Engine::WriteFileAtomically(*target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                                     &error)) {
        Engine::Log::Error("CopyFile: " + error);
        co_return;
    }
    outcome = Stored{true, bytes.size()};
}

void Count(CopyTally& tally, const PathAndName& entry, const Stored& outcome) {
    if (!outcome.ok) {
        ++tally.failed;
        return;
    }
    ++tally.stored;
    tally.bytes += outcome.bytes;
    tally.storedPaths.insert(entry.pathName);
}

/// Removes the data folder's manifest (a failed pass could not leave a true one).
void DropDataFolderManifest() {
    const std::optional<fs::path> file =
        PathUtil::ResolveInside(Engine::Application::persistentDataPath(), BuildConfig::versionFileName);
    std::error_code ec;
    if (!file || !fs::remove(*file, ec)) return;
    Engine::Log::Warning("first-start copy incomplete: " + file->string() + " removed, the next start copies again");
}

}  // namespace

Engine::Task CopyTask::CopyFile(PathAndName config, int index, int count) {
    (void)index;
    (void)count;
    Stored outcome;
    co_await Copy(std::move(config), outcome);
}

Engine::Task CopyTask::CopyFile(PathAndName config, int index, int count, CopyTally& tally) {
    (void)index;
    (void)count;
    if (config.pathName == BuildConfig::versionFileName) {
        tally.manifest = std::move(config);
        co_return;
    }
    Stored outcome;
    co_await Copy(config, outcome);
    Count(tally, config, outcome);
}

Engine::Task CopyTask::FinishCopy(CopyTally& tally) {
    if (!tally.manifest) {
        if (!tally.Complete()) DropDataFolderManifest();
        co_return;
    }
    const PathAndName entry = *tally.manifest;
    const std::optional<fs::path> source =
        PathUtil::ResolveInside(Engine::Application::streamingAssetsPath(), entry.pathName);
    std::shared_ptr<VersionInfo> manifest;
    if (source) {
        const std::string uri = PathUtil::FileUri(*source);
        const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(uri);
        request->Send();
        co_await request;
        if (request->result() == Engine::WebRequestResult::Success)
            manifest = VersionInfo::FromCsvText(request->text(), ManifestSource::DataFolder);
        else
            Engine::Log::Error(request->error() + " uri = " + uri);
    }
    if (!manifest) {
        Engine::Log::Error("first-start copy: the package's " + ManifestCsv::EscapeForLog(entry.pathName) + " is not a readable manifest");
        ++tally.failed;
        DropDataFolderManifest();
        co_return;
    }

    std::vector<std::string> missing;
    for (const VersionFileInfoPtr& file : manifest->infoList)
        if (!tally.storedPaths.count(file->path)) missing.push_back(file->path);
    if (missing.empty()) {
        Stored outcome;
        co_await Copy(entry, outcome);
        Count(tally, entry, outcome);
        if (!outcome.ok) DropDataFolderManifest();
        co_return;
    }

    // Only what is in the data folder may be listed; the pass stays failed either way.
    std::erase_if(manifest->infoList, [&](const VersionFileInfoPtr& file) { return !tally.storedPaths.count(file->path); });
    manifest->CreateDict();
    ++tally.failed;
    Engine::Log::Error("first-start copy: " + std::to_string(missing.size()) + " of the manifest's files not stored (" +
                       ManifestCsv::EscapeForLog(missing.front()) + (missing.size() > 1 ? ", ..." : "") +
                       "); the data folder's manifest leaves them out");
    if (!GloablVersionTool::WriteLocalVersion(*manifest)) DropDataFolderManifest();
}

std::optional<std::string> CopyTask::DataFolderProblem() {
    const fs::path folder = Engine::Application::persistentDataPath();
    if (folder.empty()) return std::string("there is no data folder");
    const auto problem = [&](int error) {
        return "data folder " + folder.string() + " cannot be written: " + std::strerror(error);
    };
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return problem(ec.value());
    std::string probe = (folder / ".write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) return problem(errno);
    const bool written = ::write(fd, "x", 1) == 1;
    const int error = written ? 0 : errno;
    const bool closed = ::close(fd) == 0;
    const int closeError = closed ? 0 : errno;
    ::unlink(probe.c_str());
    if (!written) return problem(error);
    if (!closed) return problem(closeError);
    return std::nullopt;
}

}  // namespace Orvane

/*
 * Turns manifest text into two static manifests, local and remote, and compares them to decide
 * what to fetch. The queue functions diff the local one against the remote one, so they answer
 * none until ToRemoteVersionInfo has parsed a manifest. Each finished file is fed back through
 * UpdateLocalVersion, which rewrites the whole local manifest on disk. NeedCopy stands apart: it
 * reads the file's first record itself and judges it with CompareVersion, leaving both static
 * manifests untouched.
 */
#include "boot/GloablVersionTool.h"

#include <array>
#include <charconv>
#include <exception>
#include <filesystem>
#include <utility>

#include "boot/BuildConfig.h"
#include "boot/ManifestCsv.h"
#include "boot/PathUtil.h"
#include "boot/UpdateManager.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "foundation/FileIo.h"
#include "net/HttpTool.h"

namespace Orvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kCopyVersionKey = "copyVersion";

/// The data folder's manifest file; none when the runtime has no data folder.
std::optional<fs::path> DataFolderManifest() {
    return PathUtil::ResolveInside(PathUtil::SavePath(), BuildConfig::versionFileName);
}

/// Components of a content version; -1 marks a missing one.
std::optional<std::array<long long, 4>> ParseVersion(std::string_view text) {
    // The filler ranks a missing component below 0: "1.0" becomes {1, 0, -1, -1} and "1.0.0"
    // becomes {1, 0, 0, -1}, so they differ at the third place.
    std::array<long long, 4> parts{-1, -1, -1, -1};
    std::size_t count = 0;
    while (true) {
        const std::size_t dot = text.find('.');
        const std::string_view part = text.substr(0, dot);
        // Stops a fifth component before it could be written past the array. The empty test
        // refuses "", "1..2" and "1.", whose last part is empty.
        if (count == parts.size() || part.empty()) return std::nullopt;
        // Needed because from_chars accepts a minus sign, and "-1" would then look like a missing
        // component.
        for (char c : part)
            if (c < '0' || c > '9') return std::nullopt;
        int value = 0;  // components are 32-bit signed, as the platform's version type
        const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
        // Catches overflow: 2147483647 passes, 2147483648 is out of range and makes the whole
        // version invalid.
        if (ec != std::errc{} || end != part.data() + part.size()) return std::nullopt;
        parts[count++] = value;
        if (dot == std::string_view::npos) break;
        text.remove_prefix(dot + 1);
    }
    // A lone number such as "7" is not a version.
    if (count < 2) return std::nullopt;
    return parts;
}

/// The data-folder manifest to diff from: an empty one stands in for a missing one.
VersionInfo& LocalOrEmpty(VersionInfo& empty) {
    // The result may refer to the caller's own object, so `empty` has to live as long as the
    // reference is used.
    return GloablVersionTool::localVersionInfo ? *GloablVersionTool::localVersionInfo : empty;
}

}  // namespace

std::optional<int> GloablVersionTool::CompareVersion(std::string_view a, std::string_view b) {
    const auto pa = ParseVersion(a);
    const auto pb = ParseVersion(b);
    if (!pa || !pb) return std::nullopt;
    // The first difference decides, by number and not by text: "1.10.0" against "1.9.5" gives 1,
    // since 10 is greater than 9.
    for (std::size_t i = 0; i < pa->size(); ++i)
        if ((*pa)[i] != (*pb)[i]) return (*pa)[i] < (*pb)[i] ? -1 : 1;
    return 0;
}

// ---- reading --------------------------------------------------------------------------------

GloablVersionTool::VersionInfoPtr GloablVersionTool::ReadLocalVersion(const std::string& folder) {
    const fs::path file = fs::path(folder) / BuildConfig::versionFileName;
    if (!FileIo::IsFile(file)) throw Engine::IoError("versions.csv not found: " + file.string());
    // Assigned only after reading and parsing: an exception leaves the earlier manifest in place,
    // while text that is not a manifest replaces it with null.
    localVersionInfo = VersionInfo::FromCsvText(FileIo::ReadAllText(file), ManifestSource::DataFolder);
    return localVersionInfo;
}

GloablVersionTool::VersionInfoPtr GloablVersionTool::ToRemoteVersionInfo(std::string_view text) {
    // A text that is not a manifest discards the earlier one too, and the queue functions then
    // answer none.
    remoteVersionInfo = VersionInfo::FromCsvText(text, ManifestSource::Text);
    return remoteVersionInfo;
}

void GloablVersionTool::ReadStreamingAssetsVersion(VersionCallback receiver) {
    // There is one slot for the receiver: whichever is stored when the answer arrives gets called.
    callBack = std::move(receiver);
    const std::string url =
        PathUtil::FileUri(fs::path(Engine::Application::streamingAssetsPath()) / BuildConfig::versionFileName);
    Engine::Log::Info("ReadStreamingAssetsVersion url = " + url);
    HttpTool::Instance()->HttpGet(
        url,
        [](int, std::string body) {
            // The remote manifest is replaced even when no receiver is set.
            VersionInfoPtr info = ToRemoteVersionInfo(body);
            if (callBack) callBack(std::move(info));
        },
        [](int, std::string) { Engine::Log::Error("OnReadWebglVersionInfoFail"); });
}

// ---- queues ---------------------------------------------------------------------------------

std::optional<VersionFileQueue> GloablVersionTool::GetNeedDownLoad(std::uint64_t& total) {
    // None means that the remote manifest is unknown, unlike an empty queue, which means that
    // nothing differs; `total` stays as passed.
    if (!remoteVersionInfo) return std::nullopt;
    VersionInfo empty;
    return LocalOrEmpty(empty).Diff(*remoteVersionInfo, false, total);
}

std::optional<VersionFileQueue> GloablVersionTool::GetGameNeedDownLoad(const std::string& game, std::uint64_t& total) {
    if (!remoteVersionInfo) return std::nullopt;
    VersionInfo empty;
    return LocalOrEmpty(empty).DiffGame(*remoteVersionInfo, game, total);
}

std::optional<VersionFileQueue> GloablVersionTool::GetNeedDownLoadWebgl(std::uint64_t& total) {
    if (!remoteVersionInfo) return std::nullopt;
    VersionInfo empty;
    return LocalOrEmpty(empty).DiffAll(*remoteVersionInfo, total);
}

VersionFileInfoPtr GloablVersionTool::GetRemoreVersionFileInfo(const std::string& path) {
    return remoteVersionInfo ? remoteVersionInfo->GetVersionFileInfo(path) : nullptr;
}

// ---- writing --------------------------------------------------------------------------------

bool GloablVersionTool::UpdateLocalVersion(const VersionFileInfoPtr& entry) {
    if (!localVersionInfo) localVersionInfo = std::make_shared<VersionInfo>();
    // Memory is changed before the disk, so an entry whose write failed is still included in the
    // next write.
    localVersionInfo->UpdateVersionFileInfo(entry);
    return WriteLocalVersion(*localVersionInfo);
}

bool GloablVersionTool::WriteLocalVersion(const VersionInfo& info) {
    const std::optional<fs::path> file = DataFolderManifest();
    // This text is logged when there is no folder, as the write is then skipped and cannot set its
    // own.
    std::string error = "no data folder to hold it";
    if (file && Engine::WriteFileAtomically(*file, info.ToCsvText(), &error)) return true;
    Engine::Log::Error("versions.csv not written: " + error);
    return false;
}

// ---- first-start decision -------------------------------------------------------------------

bool GloablVersionTool::NeedCopy() {
    // The tests run from cheapest to most detailed, and every doubt answers true, including an
    // exception caught at the end.
    try {
        const std::optional<fs::path> file = DataFolderManifest();
        if (!file || !FileIo::IsFile(*file)) {
            Engine::Log::Info("versions.csv不存在，需要拷贝");
            return true;
        }
        std::optional<std::vector<ManifestCsv::Record>> first;
        // A read or parse error is caught here so that it joins the unreadable case below instead
        // of the outer handler.
        try {
            // One record is enough: its first field is the manifest's version.
            first = ManifestCsv::Read(FileIo::ReadAllText(*file), 1);
        } catch (const std::exception& e) {
            Engine::Log::Warning(std::string("versions.csv: ") + e.what());
        }
        if (!first || first->empty()) {
            Engine::Log::Info("versions.csv读取错误，需要拷贝");
            return true;
        }
        const std::string localVersion = first->front().front();
        const std::string resVersion = UpdateManager::Instance()->resVersion;
        Engine::Log::Info("外部版本是" + localVersion + " app内部版本是" + resVersion);

        if (!Engine::PlayerPrefs::HasKey(kCopyVersionKey)) {
            Engine::Log::Info("没有copyVersion 需要拷贝");
            return true;
        }
        const std::string copyVersion = Engine::PlayerPrefs::GetString(kCopyVersionKey);
        auto newer = [](const std::string& a, const std::string& b) {
            const std::optional<int> order = CompareVersion(a, b);
            if (!order) Engine::Log::Warning("NeedCopy: not a content version: \"" + a + "\" or \"" + b + "\"");
            // A pair that cannot be compared counts as newer, which leads to a copy.
            return !order || *order > 0;
        };
        // With package "1.2.0" and recorded copy "1.1.9" this answers true. With both at "1.2.0"
        // and a data folder updated to "1.3.0", neither test holds and nothing is copied. An empty
        // record skips this test.
        if (!copyVersion.empty() && newer(resVersion, copyVersion)) return true;
        return newer(resVersion, localVersion);
    } catch (const std::exception& e) {
        Engine::Log::Error(std::string("NeedCopy: ") + e.what());
        return true;
    }
}

}  // namespace Orvane

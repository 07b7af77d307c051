#pragma once
// What the download drivers and their transfers need to know about the content update:
// where files come from, where they go, and the in-memory data-folder manifest they keep
// current. The update manager fills one before it starts a pass.
//
// Storing a file keeps the data folder crash-consistent: whatever moment the process
// dies at, every file that the data folder's "versions.csv" lists has exactly the listed
// MD5. A file is written to a temporary name in its folder, flushed and renamed into
// place; the manifest entry is recorded (in memory) only after that; and before a file
// that the manifest lists with another digest is replaced, the manifest is rewritten
// without it, so the old entry never describes the new bytes.
//
// A pass replaces many files at once: BeginReplacing takes all of them out of the manifest
// file in one write, StoreFile then writes them without flushing each one, and the pass's
// WriteLocalManifest flushes the data folder's file system once before the manifest lists
// them again. Every manifest write leaves out the paths still being replaced, so the
// invariant also holds for a power loss, at one flush per pass instead of two per file.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"

namespace Orvane {

/// `base` joined with `part` by "/" (none added when `base` already ends with one);
/// `part` is percent-encoded except for unreserved characters and "/", so that a content
/// path cannot add a query or a fragment to the address.
std::string JoinAddress(std::string_view base, std::string_view part);

/// The MD5 of `bytes` as 32 lower-case hexadecimal digits; none (with an error line) when
/// the digest could not be computed.
std::optional<std::string> DigestOf(std::span<const std::uint8_t> bytes);

struct DownloadContext {
    /// Content-server platform root: the configured base address + "/version/" + the
    /// platform's folder name.
    std::string platformRoot;
    /// Latest content version: the server folder of entries whose own version is empty.
    std::string latestVersion;
    /// Package mode: the initial download reads its files from packageFolder.
    bool packageMode = false;
    std::filesystem::path packageFolder;
    /// The data folder: files are stored below it; its "versions.csv" is the manifest.
    std::filesystem::path dataFolder;
    /// The in-memory data-folder manifest; every stored file is recorded in it. It must be
    /// the object the version tool diffs from (GloablVersionTool::localVersionInfo), so that
    /// the next check sees what arrived; unset, a pass uses that one (see ForPass).
    std::shared_ptr<VersionInfo> localVersionInfo;
    /// The latest manifest; an initial pass gives its version to the data folder's.
    std::shared_ptr<VersionInfo> remoteVersionInfo;
    /// The debug-log switch.
    bool openLog = false;
    /// Seconds without a received byte before a file request fails (a stalled server
    /// ends the attempt; a slow link that keeps moving never does).
    int stallTimeoutSeconds = 30;
    /// Files a download pass starts per frame (config.txt "filesPerFrame").
    int filesPerFrame = 1;
    /// Files of a pass running at once; 0: twice the web service's per-host connection
    /// limit (what it hands to its connections at once), 128 without a limit.
    std::size_t maxRunningFiles = 0;
    /// Initial passes keep the files they replace aside (config.txt "rollback";
    /// ContentRollback::KeepAside).
    bool keepPrevious = false;

    /// The file's content-server address: platform root / entry version (the latest
    /// version when empty) / path. None (with an error line naming the path) when the
    /// version or the path would leave the platform root.
    std::optional<std::string> RemoteAddress(const VersionFileInfo& entry) const;
    /// Where the initial download reads the file: the remote address, or in package mode
    /// the package file's URI. None (with an error line naming the path) when the address
    /// would leave the platform root or the package folder.
    std::optional<std::string> InitialAddress(const VersionFileInfo& entry) const;
    /// A copy for one pass, with the version tool's data-folder manifest (made when
    /// missing) standing in for an unset localVersionInfo.
    std::shared_ptr<DownloadContext> ForPass() const;

    /// The running-file limit of a pass (maxRunningFiles resolved), at least 1.
    std::size_t RunningFileLimit() const;

    /// Where the file is stored: dataFolder / path. None, with an error line naming the
    /// path, when the path would leave the data folder.
    std::optional<std::filesystem::path> TargetFile(const VersionFileInfo& entry) const;

    /// Stores verified bytes (the caller has checked the digest) at TargetFile and records
    /// a copy of the entry in localVersionInfo (made when missing); the manifest file is
    /// not written. False, with `error` saying why, when the file could not be put in
    /// place; the old file and the manifest entry then stay as they were.
    bool StoreFile(const VersionFileInfo& entry, std::span<const std::uint8_t> bytes, std::string& error);

    /// Starts replacing the files of `queue` (see the top of this file). When the manifest
    /// cannot be written the files are stored one by one as without it.
    void BeginReplacing(const VersionFileQueue& queue);
    /// Lets this pass's paths back into the manifest file (the next write lists them).
    /// Once; later calls do nothing.
    void EndReplacing();

    /// Ends replacing, flushes the data folder's file system and writes localVersionInfo
    /// as the data folder's "versions.csv", crash-safely. False, with an error line, when
    /// either failed (the old file then stays).
    bool WriteLocalManifest();

    /// The paths this pass holds in localVersionInfo->replacing.
    std::vector<std::string> replacingPaths;
};

}  // namespace Orvane

#pragma once
// Process-wide manifest state and operations of the boot and the update: the data-folder
// manifest, the latest (server or package) manifest, the download queues computed from
// them, the bookkeeping after each downloaded file, and the first-start decision whether
// the package's content must be copied into the data folder.
//
// All members are static; main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boot/VersionInfo.h"

namespace Orvane {

class GloablVersionTool {
public:
    GloablVersionTool() = delete;

    using VersionInfoPtr = std::shared_ptr<VersionInfo>;
    using VersionCallback = std::function<void(VersionInfoPtr)>;

    /// The data-folder manifest last read by ReadLocalVersion (null when none or unreadable).
    static inline VersionInfoPtr localVersionInfo;
    /// The manifest last parsed by ToRemoteVersionInfo (null when none or unreadable).
    static inline VersionInfoPtr remoteVersionInfo;
    /// Receiver of the package manifest read by ReadStreamingAssetsVersion.
    static inline VersionCallback callBack;

    /// Reads "versions.csv" in `folder` (three-field entries take the manifest's version),
    /// stores the result in localVersionInfo and returns it; null when the file is not a
    /// manifest. Raises Engine::IoError when there is no such file and std::system_error
    /// when it cannot be read.
    static VersionInfoPtr ReadLocalVersion(const std::string& folder);
    /// Parses a server or package manifest text (three-field entries get an empty
    /// version), stores the result in remoteVersionInfo and returns it.
    static VersionInfoPtr ToRemoteVersionInfo(std::string_view text);
    /// Stores `receiver` in callBack and reads the package folder's "versions.csv" through
    /// HttpTool::HttpGet. When it arrives, its ToRemoteVersionInfo result (null when it is
    /// not a manifest) goes to callBack; on failure "OnReadWebglVersionInfoFail" is logged
    /// as an error and the receiver is never called.
    static void ReadStreamingAssetsVersion(VersionCallback receiver);

    // Download queues. Without a remote manifest there is nothing to download (none);
    // without a data-folder manifest every remote entry counts as missing.

    /// The main update: remote entries that differ from the data folder's, sub-game
    /// content excluded; sizes added to `total`.
    static std::optional<VersionFileQueue> GetNeedDownLoad(std::uint64_t& total);
    /// One sub-game's content (`game` in lower case, e.g. "game_fruit").
    static std::optional<VersionFileQueue> GetGameNeedDownLoad(const std::string& game, std::uint64_t& total);
    /// Every difference, sub-game content included (package mode).
    static std::optional<VersionFileQueue> GetNeedDownLoadWebgl(std::uint64_t& total);

    /// The remote manifest's entry for the path, or null.
    static VersionFileInfoPtr GetRemoreVersionFileInfo(const std::string& path);

    /// Records a downloaded file in localVersionInfo (made empty when missing) and writes
    /// it to the data folder; false when the write failed.
    static bool UpdateLocalVersion(const VersionFileInfoPtr& entry);
    /// Writes `info` as the data folder's "versions.csv" (byte-order mark, four fields per
    /// entry), crash-safely: a temporary file in the same folder is flushed and renamed
    /// over the old one. False, with an error line, when the file could not be replaced;
    /// the old file then stays as it was.
    static bool WriteLocalVersion(const VersionInfo& info);

    /// Whether the package's content must be copied into the data folder: when the data
    /// folder has no readable manifest, when no copy has been recorded ("copyVersion"),
    /// or when the package version (UpdateManager::resVersion) is newer than the recorded
    /// copy or than the data folder's manifest. Any failure, such as a version that is not
    /// a dotted number, answers true.
    static bool NeedCopy();

    /// Compares content versions: dotted numbers of 2 to 4 non-negative integer components,
    /// component by component, a missing component ranking below 0 ("1.0" < "1.0.0").
    /// Negative, zero or positive as `a` is older, equal or newer; none when either is not
    /// such a number.
    static std::optional<int> CompareVersion(std::string_view a, std::string_view b);
};

}  // namespace Orvane

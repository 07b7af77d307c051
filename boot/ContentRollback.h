#pragma once
// Rollback of content that does not start (config.txt "rollback": true; nothing here runs
// without it).
//
// The host records which content version last reached GameMain.Start (its call returned
// without an error). A download pass keeps the files it replaces in the data folder's
// ".previous" folder (hard links, so no bytes are copied), with the manifest of the
// version they belong to, until the new version has started once; a pass for a version
// that has not started yet adds to the same set, so it always holds the last version that
// did start. Every start of a version that has not reached GameMain.Start yet is counted
// before the scripts run (a process that dies inside them has counted too). When that
// count reaches kFailedStarts, the next boot puts the kept files back, writes their
// manifest as the data folder's and holds the failed version back: checks report no
// update while the server's latest is that version (a newer one is taken again).
//
// Log lines (errors):
//   "content version 1.0.1 failed to reach GameMain.Start 2 times; starting the previous
//    version 1.0.0 (its files were kept aside)"
//   "content version 1.0.1 is held back (it failed to start); staying on 1.0.0"
//
// Preferences: "startedContentVersion", "contentStartAttempts" ("<version>|<count>"),
// "heldBackContentVersion". Main thread only.
#include <filesystem>
#include <string>

#include "boot/VersionFileInfo.h"
#include "boot/VersionInfo.h"

namespace Orvane {

class ContentRollback {
public:
    ContentRollback() = delete;

    static constexpr const char* kFolderName = ".previous";
    static constexpr int kFailedStarts = 2;

    /// Before a pass replaces the files of `queue`: keeps the data folder's current files
    /// of those paths (as `local`, the data folder's manifest, lists them) aside, unless
    /// a set is already there for a version that has not started yet or for `local`'s own
    /// version (a pass cut short); such a set gets the files it lacks. A new set is made
    /// in ".previous.part" and renamed into place once its manifest is written, so a kill
    /// at any moment leaves either no set or a complete one.
    static void KeepAside(const std::filesystem::path& dataFolder, const VersionInfo& local,
                          const VersionFileQueue& queue);

    /// Right before the scripts start on content `version`.
    static void CountStart(const std::string& version);
    /// After GameMain.Start returned without an error on content `version`: records it and
    /// drops the kept files.
    static void Started(const std::filesystem::path& dataFolder, const std::string& version);

    /// At boot, before the copy decision and the check: when the data folder's content
    /// has failed to start kFailedStarts times and files are kept aside, puts them back
    /// (crash-safely: the manifest never lists a file that does not hold its MD5). True
    /// when it rolled back.
    static bool RollBackIfFailing(const std::filesystem::path& dataFolder);

    /// Whether the server's `version` is held back after a rollback.
    static bool IsHeldBack(const std::string& version);

    /// The content version of the data folder's manifest ("" when it has none).
    static std::string DataVersion(const std::filesystem::path& dataFolder);
};

}  // namespace Orvane

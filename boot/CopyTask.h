#pragma once
// The per-file step of the first-start copy: one file of the copy list moves from the
// package folder into the data folder; and the bookkeeping that keeps a copy that failed
// for some files from passing for a complete one.
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "boot/PathAndName.h"
#include "engine/tasks/Task.h"

namespace Orvane {

/// What a copy pass has stored so far.
struct CopyTally {
    /// Files written into the data folder, and their bytes.
    int stored = 0;
    std::uint64_t bytes = 0;
    /// Files refused, unreadable or not written (the manifest among them).
    int failed = 0;
    /// Paths (as the list names them) of the files stored.
    std::set<std::string> storedPaths;
    /// The list's entry of the manifest, held back until every other file is done.
    std::optional<PathAndName> manifest;

    /// Every file of the list is in the data folder, and so is the package's manifest.
    bool Complete() const { return failed == 0; }
};

class CopyTask {
public:
    CopyTask() = delete;

    /// Frame-stepped: reads the package-folder file `config.pathName` through the
    /// engine's web request and writes it to the same path in the data folder, creating
    /// the folder `config.path` first when it is missing. The file is replaced
    /// crash-safely (temporary file in the same folder, flushed, renamed over the old one).
    ///
    /// Failures are logged and end the step for this file only: a path that is not inside
    /// the data folder (absolute, with "..", through a symbolic link) is refused before
    /// anything is read or written; a failed read logs its error text followed by
    /// "uri = " and the URI; a failed write leaves the old file as it was. `index` and
    /// `count` (the entry's place in the list) play no part in the copy.
    static Engine::Task CopyFile(PathAndName config, int index, int count);

    /// The same, counting the outcome in `tally` (which must outlive the step). The
    /// manifest's entry ("versions.csv") is only recorded in `tally.manifest`: FinishCopy
    /// copies it once the manifest can be told what was stored.
    static Engine::Task CopyFile(PathAndName config, int index, int count, CopyTally& tally);

    /// Frame-stepped, after the last CopyFile of a pass: puts the package's manifest in
    /// the data folder. When every file it lists was stored, the file is copied as it is;
    /// otherwise the data folder gets the manifest without the entries whose files were
    /// not stored (a missing file is then downloaded, not taken as current), and the
    /// pass counts as failed. Whenever the data folder cannot get a manifest that is true
    /// (the package's is unreadable, the write fails), its old manifest is removed, so the
    /// next start copies again and no check trusts it.
    static Engine::Task FinishCopy(CopyTally& tally);

    /// Whether the data folder can take files: made when missing, then a probe file is
    /// created, written and removed. None when it can; otherwise the line to stop with,
    /// naming the folder and the error ("data folder /x cannot be written: Read-only file
    /// system").
    static std::optional<std::string> DataFolderProblem();
};

}  // namespace Orvane

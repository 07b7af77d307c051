#pragma once
// The per-file step of the first-start copy: one file of the copy list moves from the
// package folder into the data folder.
#include "boot/PathAndName.h"
#include "engine/tasks/Task.h"

namespace Orvane {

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
};

}  // namespace Orvane

#pragma once
// The update manager: knows where content comes from and whether it is current. It reads
// the start-up configuration, checks the content server and hands download queues to the
// download drivers.
//
// It has its own creation handler (it binds itself to the boot component of its parent
// object), so the singleton base's creation step does not run for it.
#include <string>

#include "foundation/MonoSingleton.h"

namespace Orvane {

class UpdateManager : public MonoSingleton<UpdateManager> {
public:
    static constexpr bool kOwnCreationHandler = true;

    /// Content version shipped in the package (the configuration's "version").
    std::string resVersion;
};

}  // namespace Orvane

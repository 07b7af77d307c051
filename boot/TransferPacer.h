#pragma once
// When a download pass may start its next file: at most the context's filesPerFrame in a
// frame, and only while fewer than its running-file limit are running. Finished
// transfers are destroyed as they report, so the scene holds only the running ones and
// a pass costs the same per file whatever its size.
//
//   TransferPacer pacer(context);
//   for (const auto& entry : files) {
//       while (!pacer.MayStart(running.size())) co_await Engine::NextFrame{};
//       Start(entry);
//   }
#include <cstddef>
#include <cstdint>

#include "boot/DownloadContext.h"

namespace Orvane {

class TransferPacer {
public:
    explicit TransferPacer(const DownloadContext& context);
    /// True (and counted) when a file may start now, with `running` transfers running.
    bool MayStart(std::size_t running);

private:
    std::size_t perFrame_;
    std::size_t limit_;
    std::uint64_t frame_ = 0;
    std::size_t startedInFrame_ = 0;
};

}  // namespace Orvane

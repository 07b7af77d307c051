#include "boot/TransferPacer.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace Orvane {

TransferPacer::TransferPacer(const DownloadContext& context)
    : perFrame_(static_cast<std::size_t>(std::max(context.filesPerFrame, 1))), limit_(context.RunningFileLimit()) {}

bool TransferPacer::MayStart(std::size_t running) {
    const auto frame = static_cast<std::uint64_t>(Engine::Time::frameCount());
    if (frame != frame_) {
        frame_ = frame;
        startedInFrame_ = 0;
    }
    if (startedInFrame_ >= perFrame_ || running >= limit_) return false;
    ++startedInFrame_;
    return true;
}

}  // namespace Orvane

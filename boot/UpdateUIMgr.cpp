/*
 * Takes a version and a size and ignores both.
 */
#include "boot/UpdateUIMgr.h"

namespace Orvane {

void UpdateUIMgr::ShowUpdateTips(const std::string& newVersion, std::int32_t size) {
    (void)newVersion;
    (void)size;
}

}  // namespace Orvane

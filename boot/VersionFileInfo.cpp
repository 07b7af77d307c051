/*
 * Builds manifest entries by moving the strings into place, and replaces an entry's digest and
 * size together, leaving its key alone.
 */
#include "boot/VersionFileInfo.h"

#include <utility>

namespace Orvane {

VersionFileInfo::VersionFileInfo(std::string path, std::string md5, std::uint64_t size, std::string version)
    : path(std::move(path)), md5(std::move(md5)), size(size), version(std::move(version)) {}

void VersionFileInfo::Reset(std::string newMd5, std::uint64_t newSize) {
    md5 = std::move(newMd5);
    size = newSize;
}

}  // namespace Orvane

/*
 * Adds and removes holder names on a cache entry as a set: one removal undoes repeated additions,
 * and an empty name changes nothing.
 */
#include "resources/ResCatch.h"

#include <algorithm>

namespace Orvane {

void ResCatch::AddHolder(const std::string& holder) {
    if (holder.empty() || std::find(holders.begin(), holders.end(), holder) != holders.end()) return;
    holders.push_back(holder);
}

void ResCatch::RemoveHolder(const std::string& holder) {
    if (holder.empty()) return;
    const auto it = std::find(holders.begin(), holders.end(), holder);
    if (it != holders.end()) holders.erase(it);
}

}  // namespace Orvane

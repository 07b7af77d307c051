/*
 * Finds a start-up text by scanning the table in order.
 */
#include "boot/StartLanguage.h"

namespace Orvane {

std::optional<std::string> StartLanguage::GetContent(const std::string& key, int number) const {
    // Keeps number - 1 from wrapping round to a huge index when converted.
    if (number < 1) return std::nullopt;
    const auto index = static_cast<std::size_t>(number - 1);
    for (const StartLauangeConfig& entry : config)
        if (entry.key == key && index < entry.contentList.size()) return entry.contentList[index];
    return std::nullopt;
}

}  // namespace Orvane

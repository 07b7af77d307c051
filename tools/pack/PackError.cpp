/*
 * Joins a place and a reason into the message text of a PackError.
 */
#include "tools/pack/PackError.h"

namespace Orvane::Pack {

PackError PackError::In(std::string_view file, std::string_view message) {
    return PackError(std::string(file) + ": " + std::string(message));
}

PackError PackError::At(std::string_view file, std::size_t line, std::string_view field, std::string_view message) {
    std::string text(file);
    // Unknown parts vanish with their separators: At("a.json", 0, "", "bad") gives "a.json: bad".
    if (line > 0) text += ":" + std::to_string(line);
    text += ": ";
    if (!field.empty()) text += std::string(field) + ": ";
    text += message;
    return PackError(text);
}

}  // namespace Orvane::Pack

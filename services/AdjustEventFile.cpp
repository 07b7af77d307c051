#include "services/AdjustEventFile.h"

#include <set>

#include "services/ServiceText.h"

namespace Orvane {

AdjustEventFile AdjustEventFile::Parse(std::string_view text) {
    std::string joined(text);
    for (std::size_t at = joined.find("\r\n"); at != std::string::npos; at = joined.find("\r\n", at + 1))
        joined.replace(at, 2, "|");
    AdjustEventFile file;
    std::set<std::string, std::less<>> names;
    const std::vector<std::string> pieces = ServiceText::Split(joined, '|');
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::string& entry = pieces[i];
        const std::vector<std::string> fields = ServiceText::Split(entry, ':');
        const std::string where = "entry " + std::to_string(i + 1) + " " + ServiceText::Quoted(entry);
        if (fields.size() < 2) {
            file.error = where + " has no ':'";
            return file;
        }
        if (!names.insert(fields[0]).second) {
            file.error = where + " repeats the event name " + ServiceText::Quoted(fields[0]);
            return file;
        }
        file.entries.emplace_back(fields[0], fields[1]);
    }
    return file;
}

}  // namespace Orvane

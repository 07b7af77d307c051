/*
 * Turns the server's JSON version list into entries and picks the version to fetch from them.
 * Reading is all or nothing: the first bad entry ends it with an error text and no list. Picking
 * relies on list order, since the first match wins and the last entry is the fallback.
 */
#include "boot/ChannelVersion.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

namespace Orvane {
namespace {
constexpr std::string_view kChannelListBom = "\xEF\xBB\xBF";
}  // namespace

std::optional<std::vector<ChannelVersion>> ChannelVersion::ReadList(std::string_view text, std::string& error) {
    if (text.starts_with(kChannelListBom)) text.remove_prefix(kChannelListBom.size());
    rapidjson::Document doc;
    // The iterative parser keeps its state on the heap, so deeply nested text cannot exhaust the
    // call stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                std::to_string(doc.GetErrorOffset()) + ")";
        return std::nullopt;
    }
    if (!doc.IsArray()) {
        error = "not a JSON array";
        return std::nullopt;
    }
    std::vector<ChannelVersion> list;
    list.reserve(doc.Size());
    for (const rapidjson::Value& item : doc.GetArray()) {
        // The number of entries read so far is this one's zero-based index: a fault in the third
        // item is reported as "entry 2".
        const std::string where = "entry " + std::to_string(list.size());
        if (!item.IsObject()) {
            error = where + " is not an object";
            return std::nullopt;
        }
        ChannelVersion entry;
        if (const auto it = item.FindMember("channel"); it != item.MemberEnd() && !it->value.IsNull()) {
            if (!it->value.IsInt()) {
                error = where + ": \"channel\" is not a 32-bit whole number";
                return std::nullopt;
            }
            entry.channel = it->value.GetInt();
        }
        if (const auto it = item.FindMember("version"); it != item.MemberEnd() && !it->value.IsNull()) {
            if (!it->value.IsString()) {
                error = where + ": \"version\" is not a string";
                return std::nullopt;
            }
            entry.version.assign(it->value.GetString(), it->value.GetStringLength());
        }
        list.push_back(std::move(entry));
    }
    return list;
}

std::string ChannelVersion::PickLatest(const std::vector<ChannelVersion>& list, std::int32_t channel,
                                       const std::string& current) {
    // With channel 2 and current "1.0.0", the list (1, "1.0.3"), (2, "1.0.0"), (2, "1.0.1") gives
    // "1.0.1": the first entry fails on channel, the second on version.
    for (const ChannelVersion& entry : list)
        if (entry.channel == channel && entry.version != current) return entry.version;
    if (current.empty() && !list.empty()) return list.back().version;
    return current;
}

}  // namespace Orvane

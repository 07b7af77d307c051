#pragma once
// One entry of the content server's version list "version.txt": the latest content
// version of a distribution channel. The list is a JSON array of objects with the
// members "channel" (32-bit integer) and "version" (string); other members are ignored
// and a missing or null member keeps its default (0, "").
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane {

struct ChannelVersion {
    std::int32_t channel = 0;
    std::string version;

    /// The entries of a version list, in list order; none, with `error` saying why (JSON
    /// error and offset, or the entry and member at fault), when the text is not one. A
    /// leading UTF-8 byte-order mark is skipped.
    static std::optional<std::vector<ChannelVersion>> ReadList(std::string_view text, std::string& error);

    /// The version the update should fetch: the first entry of `channel` whose version
    /// differs from `current`; when there is none and `current` is empty, the version of
    /// the list's last entry, whatever its channel; otherwise `current`.
    static std::string PickLatest(const std::vector<ChannelVersion>& list, std::int32_t channel,
                                  const std::string& current);

    friend bool operator==(const ChannelVersion&, const ChannelVersion&) = default;
};

}  // namespace Orvane

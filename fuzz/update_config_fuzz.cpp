// Fuzz target: the start-up configuration, the content server's version list and the
// containment of server-given versions and paths, all fed with outside text. None may
// crash; a contained path is relative, free of ".." steps, and contained again as it is.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "boot/AppConfig.h"
#include "boot/ChannelVersion.h"
#include "boot/ContentAddress.h"
#include "engine/core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::ScopedLogCapture quiet;
    std::string error;

    (void)Orvane::AppConfig::Parse(text, error);
    if (const auto list = Orvane::ChannelVersion::ReadList(text, error)) {
        const std::string latest = Orvane::ChannelVersion::PickLatest(*list, 7, "");
        if (!list->empty() && latest.empty() && !list->back().version.empty()) __builtin_trap();
    }

    if (const std::optional<std::string> inside = Orvane::ContentAddress::ContainedPath(text)) {
        const std::filesystem::path p(*inside);
        if (p.is_absolute()) __builtin_trap();
        for (const auto& part : p)
            if (part == "..") __builtin_trap();
        if (Orvane::ContentAddress::ContainedPath(*inside) != inside) __builtin_trap();
    }
    return 0;
}

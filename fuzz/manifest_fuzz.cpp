// Fuzz target: the version manifest reader and the first-start copy-list reader, both fed
// with outside text. Neither may crash, and every manifest that reads must survive being
// written and read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "boot/PathAndName.h"
#include "boot/VersionInfo.h"
#include "engine/core/Log.h"

namespace {

bool SameManifest(const Orvane::VersionInfo& a, const Orvane::VersionInfo& b) {
    if (a.version != b.version || a.infoList.size() != b.infoList.size()) return false;
    for (std::size_t i = 0; i < a.infoList.size(); ++i)
        if (!(*a.infoList[i] == *b.infoList[i])) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Engine::ScopedLogCapture quiet;

    for (auto source : {Orvane::ManifestSource::DataFolder, Orvane::ManifestSource::Text}) {
        const auto info = Orvane::VersionInfo::FromCsvText(text, source);
        if (!info) continue;
        const auto back = Orvane::VersionInfo::FromCsvText(info->ToCsvText(), source);
        if (!back || !SameManifest(*info, *back)) __builtin_trap();
        std::uint64_t total = 0;
        info->Diff(*back, false, total);
        info->UpdateVersion(*back);
    }

    (void)Orvane::PathAndName::ReadList(text);
    return 0;
}

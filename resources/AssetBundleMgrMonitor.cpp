#include "resources/AssetBundleMgrMonitor.h"

#include "resources/AssetBundleMgr.h"

namespace Orvane {

void AssetBundleMgrMonitor::Statistics() {
    list.clear();
    reflectionList.clear();
    dict.clear();
    for (const auto& [name, record] : AssetBundleMgr::LoadedAssetBundles()) {
        // Aliasing pointer: shares the record's ownership and points at its live list.
        std::shared_ptr<std::vector<std::string>> holders(record, &record->requesterNameList);
        list.push_back(MonitorTemplate{name, holders});
        for (const std::string& holder : *holders) dict[holder].push_back(name);
    }
    for (const auto& [holder, bundles] : dict) reflectionList.emplace_back(holder, bundles);
}

}  // namespace Orvane

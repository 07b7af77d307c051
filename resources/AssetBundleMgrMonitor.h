#pragma once
// A diagnostic component that snapshots the asset bundle registry on demand, from a
// debugging view: which requesters hold each bundle, and which bundles each requester
// holds. Nothing in the host calls Statistics().
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace Orvane {

/// One bundle and its holders.
struct MonitorTemplate {
    std::string abName;
    /// The registry record's requester list itself (shared with the record, not copied),
    /// so it follows later changes while the record lives.
    std::shared_ptr<std::vector<std::string>> holderNames;
};

/// One holder and the bundles it holds.
struct MonitorReflectionTemplate {
    MonitorReflectionTemplate() = default;
    MonitorReflectionTemplate(std::string holder, std::vector<std::string> bundles)
        : holderName(std::move(holder)), abNames(std::move(bundles)) {}

    std::string holderName;
    std::vector<std::string> abNames;
};

class AssetBundleMgrMonitor : public Engine::Behaviour {
public:
    /// One entry per registry record, in registry (bundle-name) order.
    std::vector<MonitorTemplate> list;
    /// Requester name -> the bundles it holds, in registry order (iterated in name order).
    std::map<std::string, std::vector<std::string>> dict;
    /// One entry per `dict` entry, in `dict` order.
    std::vector<MonitorReflectionTemplate> reflectionList;

    /// Rebuilds the three collections from the current registry.
    void Statistics();
};

}  // namespace Orvane

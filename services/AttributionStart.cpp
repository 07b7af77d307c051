#include "services/AttributionStart.h"

#include "boot/UpdateManager.h"
#include "services/ADJustMgr.h"
#include "services/AppsFlyerMgr.h"

namespace Orvane {

void InstallAttributionStart(UpdateManager& manager) {
    manager.launchAdjust = [](const std::string& token, bool sandbox) { ADJustMgr::Instance()->Launch(token, sandbox); };
    manager.launchAppsFlyer = [](const std::string& key) { AppsFlyerMgr::Instance()->Launch(key); };
}

}  // namespace Orvane

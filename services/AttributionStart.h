#pragma once
// Connects the update manager's attribution hooks to the attribution services: a
// config.txt naming `adJustToken` (with `isAdJustSandBox`) starts ADJustMgr, one naming
// `appsFlyerKey` starts AppsFlyerMgr. Each service starts at most once per run; a later
// re-read of config.txt (a restart) leaves it as it is.
namespace Orvane {

class UpdateManager;

void InstallAttributionStart(UpdateManager& manager);

}  // namespace Orvane

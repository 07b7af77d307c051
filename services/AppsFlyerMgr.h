#pragma once
// The second attribution service: started once per run by the update manager when
// config.txt names an `appsFlyerKey` (InstallAttributionStart); reports named events with
// one key and value each. Before Launch (empty `token`) reports are dropped.
//
// Debug lines (when config.txt's openLog is set): the app identifier at Launch, and
// "appsFlyer eventName = <name>  key = <key>  value = <value>" per report. The key itself
// appears only masked. A second Launch in the same run is ignored. Main thread only.
#include <memory>
#include <string>

#include "foundation/MonoSingleton.h"
#include "services/ServiceClients.h"

namespace Orvane {

class AppsFlyerMgr : public MonoSingleton<AppsFlyerMgr> {
public:
    /// The app's package identifier given to the client.
    static constexpr const char* kAppIdentifier = "com.orvane.host";

    /// The key given to Launch; empty: the client was never started.
    std::string token;

    void Launch(const std::string& key);
    void AddEvent(const std::string& eventName, const std::string& _key, const std::string& _value);

    AttributionClient& Client();
    void SetClient(std::unique_ptr<AttributionClient> client) { client_ = std::move(client); }

private:
    std::unique_ptr<AttributionClient> client_;
};

}  // namespace Orvane

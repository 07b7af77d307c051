#include "services/AppsFlyerMgr.h"

#include "engine/core/Log.h"
#include "services/DesktopClients.h"
#include "services/ServiceText.h"

namespace Orvane {

using Engine::Log;

AttributionClient& AppsFlyerMgr::Client() {
    if (!client_) client_ = MakeDesktopAttribution("appsflyer");
    return *client_;
}

void AppsFlyerMgr::Launch(const std::string& key) {
    if (!token.empty()) {
        Log::Info("appsFlyer is already started; Launch with " + ServiceText::Mask(key) + " ignored");
        return;
    }
    token = key;
    if (ServiceText::OpenLog()) Log::Info(std::string("appsFlyer app id = ") + kAppIdentifier);
    AttributionSession session;
    session.appToken = key;
    session.appId = kAppIdentifier;
    Client().Start(session);
}

void AppsFlyerMgr::AddEvent(const std::string& eventName, const std::string& _key, const std::string& _value) {
    if (token.empty()) return;
    if (ServiceText::OpenLog())
        Log::Info("appsFlyer eventName = " + eventName + "  key = " + _key + "  value = " + _value);
    AttributionEvent event;
    event.name = eventName;
    event.parameters[_key] = _value;
    Client().Report(event);
}

}  // namespace Orvane

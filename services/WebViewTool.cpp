#include "services/WebViewTool.h"

#include "engine/core/Errors.h"
#include "services/DesktopClients.h"

namespace Orvane {

DeviceClient& WebViewObject::Client() {
    if (!client_) client_ = MakeDesktopDevice();
    return *client_;
}

void WebViewObject::LoadURL(const std::string& address) {
    url_ = address;
    Client().OpenUrl(address);
}

}  // namespace Orvane

void WebViewTool::LoadUrl(const std::string& url, InitCallback initCallBack) {
    StartTask(ViewLoadUrl(url, std::move(initCallBack)));
}

Engine::Task WebViewTool::ViewLoadUrl(std::string url, InitCallback initCallBack) {
    const Engine::Ref<Orvane::WebViewObject> view = webViewPrefab;
    // Only a plain pointer crosses the co_await (g++ 12 mishandles non-trivial captures there).
    co_await Engine::WaitUntil{[ref = &view] { return !*ref || (*ref)->Initialized(); }};
    if (!view) throw Engine::NotFoundError("WebViewTool has no web-view object to load " + url);
    if (initCallBack) initCallBack();
    if (view) view->LoadURL(url);  // the callback may have destroyed it
}

#pragma once
// A web page shown inside the game. WebViewObject stands for the embedded web-view
// plugin's object: it finishes initialising on its first frame, and loads an address by
// handing it to the device client (on the desktop: the system's opener, or a log line).
// WebViewTool drives the one its scene gives it (`webViewPrefab`).
//
//   tool:LoadUrl("https://example.com/help", function() print("web view ready") end)
//
// ViewLoadUrl waits until the object has finished initialising, calls initCallBack, then
// asks it to load the address; the task ends after that request, not after the page has
// loaded. Without an object (never set, or destroyed while waiting) the task fails with
// Engine::NotFoundError (logged), and nothing else is affected. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/tasks/Task.h"
#include "services/ServiceClients.h"

namespace Orvane {

class WebViewObject : public Engine::Behaviour {
public:
    bool Initialized() const { return initialized_; }
    /// The last address asked for ("" before the first).
    const std::string& url() const { return url_; }
    void LoadURL(const std::string& address);

    DeviceClient& Client();
    void SetClient(std::unique_ptr<DeviceClient> client) { client_ = std::move(client); }

protected:
    void Start() override { initialized_ = true; }

private:
    std::unique_ptr<DeviceClient> client_;
    std::string url_;
    bool initialized_ = false;
};

}  // namespace Orvane

class WebViewTool : public Engine::Behaviour {
public:
    using InitCallback = std::function<void()>;

    /// The web-view object (configured with the scene, never set by code).
    Engine::Ref<Orvane::WebViewObject> webViewPrefab;

    /// Starts ViewLoadUrl and returns at once.
    void LoadUrl(const std::string& url, InitCallback initCallBack);
    Engine::Task ViewLoadUrl(std::string url, InitCallback initCallBack);
};

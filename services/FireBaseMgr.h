#pragma once
// Push messaging for the scripts: obtains the device's push token and relays the text of
// a received push message to the scripts' main module.
//
// On its first frame the component asks the messaging client to check its dependencies;
// when the check reports "Available" it subscribes to the token and message notifications
// and runs RequestPermissionAsync, then GetTokenAsync (which stores the token without
// notifying). Any other status writes "Could not resolve all Firebase dependencies:
// <status>" and push stays off for the run.
//
// Threads: the client may answer and notify on any thread. Answers are waited for by the
// tasks on the main thread; a token notification is queued and applied on the main thread
// in the component's next frame (`token` stored, `onGetToken` called), so that scripts are
// only ever called on the main thread. Message notifications only log (warning lines
// "fireBase OnMessageReceived from: <from>" and "... key: <key>   value:<value>").
//
// OnReceivedMessage(text) is where the platform hands a push message's text over (the host
// does so for `orvane --push-message TEXT`); it calls GameMain.OnReceivedMessage(text) with
// the exact text as a string argument, nothing when no script environment exists.
// The push token appears in logs only masked. Otherwise main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/tasks/Task.h"
#include "foundation/MonoSingleton.h"
#include "services/ServiceClients.h"

class FireBaseMgr : public MonoSingleton<FireBaseMgr> {
public:
    using TokenCallback = std::function<void(std::string)>;

    /// The latest push token ("" until one arrived).
    std::string token;
    /// Called with each new push token (set by the scripts).
    TokenCallback onGetToken;

    std::string GetToken() const { return token; }
    Engine::Task RequestPermissionAsync();
    Engine::Task GetTokenAsync();
    /// Stores `newToken` and calls onGetToken with it (main thread).
    void OnTokenReceived(const std::string& newToken);
    void OnMessageReceived(const Orvane::PushMessage& message);
    void OnReceivedMessage(const std::string& titleAndContent);

    Orvane::PushClient& Client();
    void SetClient(std::unique_ptr<Orvane::PushClient> client) { client_ = std::move(client); }
    /// Whether the dependency check reported "Available" and the notifications are subscribed.
    bool PushEnabled() const { return enabled_; }

    /// Token notifications raised off the main thread, waiting for the next frame.
    struct TokenInbox;

protected:
    void Start() override;
    void Update() override;

private:
    Engine::Task Begin();

    std::unique_ptr<Orvane::PushClient> client_;
    std::shared_ptr<TokenInbox> inbox_;
    bool enabled_ = false;
};

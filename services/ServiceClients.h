#pragma once
// The outside clients the platform services talk to, one small interface each. The host
// has two implementations of every one: a recording one for tests (RecordingClients.h)
// and the desktop one it runs with (DesktopClients.h). A service uses the client it was
// given, else the desktop one, made on first use.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Orvane {

/// One event as an attribution service receives it.
struct AttributionEvent {
    std::string name;   // the script's event name
    std::string token;  // the service's event token ("" for the second service)
    std::optional<double> revenue;
    std::string currency;
    /// Partner parameters (first service) or the event's value map (second service).
    std::map<std::string, std::string> parameters;
};

/// How an attribution client is started.
struct AttributionSession {
    std::string appToken;  // app token or key, from config.txt only
    bool sandbox = false;
    std::string appId;     // the app's package identifier ("" where the service does not need it)
    std::string logLevel;  // "info"
    std::string urlStrategy;
};

/// An attribution client (both services speak through this one).
class AttributionClient {
public:
    virtual ~AttributionClient() = default;
    /// Configures and starts the client; a session starts with it.
    virtual void Start(const AttributionSession& session) = 0;
    virtual void Report(const AttributionEvent& event) = 0;
};

/// A push message as the messaging library hands it over.
struct PushMessage {
    std::string from;
    std::map<std::string, std::string> data;
};

/// The push-messaging client. Answers and notifications may arrive on any thread.
class PushClient {
public:
    using TokenHandler = std::function<void(const std::string& token)>;
    using MessageHandler = std::function<void(const PushMessage& message)>;

    virtual ~PushClient() = default;
    /// Checks (and fixes) the library's dependencies; `done` gets "Available" or another
    /// status name.
    virtual void CheckDependencies(std::function<void(const std::string& status)> done) = 0;
    /// Subscribes the token and message notifications.
    virtual void Subscribe(TokenHandler onToken, MessageHandler onMessage) = 0;
    virtual void RequestPermission(std::function<void(bool granted)> done) = 0;
    virtual void GetToken(std::function<void(const std::string& token)> done) = 0;
};

/// An activity start request (an Android intent): action, data and string extras.
struct Intent {
    std::string action;
    std::string data;
    std::map<std::string, std::string> extras;
};

/// The device side of sharing and the web view: the share sheet, the system URL opener and
/// intents started from the current activity.
class DeviceClient {
public:
    virtual ~DeviceClient() = default;
    virtual void ShareText(const std::string& text) = 0;
    virtual void OpenUrl(const std::string& url) = 0;
    /// Throws (the platform's error) when nothing handles the intent.
    virtual void StartActivity(const Intent& intent) = 0;
};

}  // namespace Orvane

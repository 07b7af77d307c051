#include "services/FireBaseMgr.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "script/LuaManager.h"
#include "services/DesktopClients.h"
#include "services/ServiceText.h"

using Engine::Log;
using Orvane::ServiceText::Mask;

struct FireBaseMgr::TokenInbox {
    std::mutex mutex;
    std::vector<std::string> tokens;

    void Push(const std::string& newToken) {
        std::lock_guard lock(mutex);
        tokens.push_back(newToken);
    }
    std::vector<std::string> Take() {
        std::lock_guard lock(mutex);
        return std::exchange(tokens, {});
    }
};

namespace {

/// One answer of the client, given on any thread and read by a task on the main thread. The
/// client's callback shares it; only a plain pointer crosses a co_await (g++ 12 mishandles
/// closures with non-trivial captures in a co_await operand).
template <class T>
struct Answer {
    std::mutex mutex;
    std::optional<T> value;

    void Set(T v) {
        std::lock_guard lock(mutex);
        value = std::move(v);
    }
    bool Ready() {
        std::lock_guard lock(mutex);
        return value.has_value();
    }
    T Get() {
        std::lock_guard lock(mutex);
        return *value;
    }
};

void LogPushMessage(const Orvane::PushMessage& message) {
    Log::Warning("fireBase OnMessageReceived from: " + message.from);
    for (const auto& [key, value] : message.data)
        Log::Warning("fireBase OnMessageReceived key: " + key + "   value:" + value);
}

}  // namespace

Orvane::PushClient& FireBaseMgr::Client() {
    if (!client_) client_ = Orvane::MakeDesktopPush();
    return *client_;
}

void FireBaseMgr::Start() { StartTask(Begin()); }

void FireBaseMgr::Update() {
    if (!inbox_) return;
    for (const std::string& newToken : inbox_->Take()) OnTokenReceived(newToken);
}

Engine::Task FireBaseMgr::Begin() {
    auto status = std::make_shared<Answer<std::string>>();
    Client().CheckDependencies([status](const std::string& s) { status->Set(s); });
    co_await Engine::WaitUntil{[pending = status.get()] { return pending->Ready(); }};
    const std::string result = status->Get();
    if (result != "Available") {
        Log::Error("Could not resolve all Firebase dependencies: " + result);
        co_return;
    }
    inbox_ = std::make_shared<TokenInbox>();
    Client().Subscribe([inbox = inbox_](const std::string& newToken) { inbox->Push(newToken); },
                       // Logging is safe on any thread; nothing reaches the scripts here.
                       [](const Orvane::PushMessage& message) { LogPushMessage(message); });
    enabled_ = true;
    Log::Info("fireBase dependencies available; push notifications subscribed");
    co_await RequestPermissionAsync();
}

Engine::Task FireBaseMgr::RequestPermissionAsync() {
    auto granted = std::make_shared<Answer<bool>>();
    Client().RequestPermission([granted](bool g) { granted->Set(g); });
    co_await Engine::WaitUntil{[pending = granted.get()] { return pending->Ready(); }};
    Log::Info(std::string("fireBase notification permission ") + (granted->Get() ? "granted" : "refused"));
    co_await GetTokenAsync();
}

Engine::Task FireBaseMgr::GetTokenAsync() {
    Log::Info("GetTokenAsync");
    auto answer = std::make_shared<Answer<std::string>>();
    Client().GetToken([answer](const std::string& t) { answer->Set(t); });
    co_await Engine::WaitUntil{[pending = answer.get()] { return pending->Ready(); }};
    token = answer->Get();
    Log::Info("fireBase push token " + Mask(token));
}

void FireBaseMgr::OnTokenReceived(const std::string& newToken) {
    token = newToken;
    if (!onGetToken) return;
    const TokenCallback callback = onGetToken;  // the script may replace it while it runs
    try {
        callback(newToken);
    } catch (const std::exception& error) {
        Orvane::LuaManager::LogScriptError("FireBaseMgr.onGetToken", error);
    }
}

void FireBaseMgr::OnMessageReceived(const Orvane::PushMessage& message) { LogPushMessage(message); }

void FireBaseMgr::OnReceivedMessage(const std::string& titleAndContent) {
    if (Orvane::LuaManager* lua = Orvane::LuaManager::CurrentInstance()) lua->OnReceivedMessage(titleAndContent);
}

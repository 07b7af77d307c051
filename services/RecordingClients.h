#pragma once
// Recording implementations of the service clients, for tests: they keep every call, and
// the push client answers and notifies only when the test says so (from any thread).
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "services/ServiceClients.h"

namespace Orvane {

class RecordingAttribution final : public AttributionClient {
public:
    std::vector<AttributionSession> sessions;
    std::vector<AttributionEvent> events;

    void Start(const AttributionSession& session) override { sessions.push_back(session); }
    void Report(const AttributionEvent& event) override { events.push_back(event); }
};

class RecordingPush final : public PushClient {
public:
    /// The dependency status the check reports; answered at once unless `holdAnswers`.
    std::string status = "Available";
    bool granted = true;
    std::string token = "recorded-push-token";
    bool holdAnswers = false;

    void CheckDependencies(std::function<void(const std::string&)> done) override {
        if (holdAnswers) held_.push_back([this, done] { done(status); });
        else done(status);
    }
    void Subscribe(TokenHandler onToken, MessageHandler onMessage) override {
        std::lock_guard lock(mutex_);
        onToken_ = std::move(onToken);
        onMessage_ = std::move(onMessage);
    }
    void RequestPermission(std::function<void(bool)> done) override {
        ++permissionRequests;
        done(granted);
    }
    void GetToken(std::function<void(const std::string&)> done) override {
        ++tokenQueries;
        done(token);
    }

    /// Answers the held calls (for the check's "when it finishes").
    void Release() {
        for (auto& answer : std::exchange(held_, {})) answer();
    }
    bool Subscribed() const {
        std::lock_guard lock(mutex_);
        return static_cast<bool>(onToken_);
    }
    /// Raises the token notification on the calling thread.
    void RaiseToken(const std::string& newToken) {
        TokenHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = onToken_;
        }
        if (handler) handler(newToken);
    }
    void RaiseMessage(const PushMessage& message) {
        MessageHandler handler;
        {
            std::lock_guard lock(mutex_);
            handler = onMessage_;
        }
        if (handler) handler(message);
    }

    int permissionRequests = 0;
    int tokenQueries = 0;

private:
    mutable std::mutex mutex_;
    TokenHandler onToken_;
    MessageHandler onMessage_;
    std::vector<std::function<void()>> held_;
};

class RecordingDevice final : public DeviceClient {
public:
    std::vector<std::string> shared;
    std::vector<std::string> opened;
    std::vector<Intent> intents;
    /// When set, StartActivity throws this (no app handles the intent).
    std::string activityError;

    void ShareText(const std::string& text) override { shared.push_back(text); }
    void OpenUrl(const std::string& url) override { opened.push_back(url); }
    void StartActivity(const Intent& intent) override {
        if (!activityError.empty()) throw std::runtime_error(activityError);
        intents.push_back(intent);
    }
};

}  // namespace Orvane

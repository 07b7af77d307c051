#include "services/DesktopClients.h"

#include <time.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "services/ServiceText.h"

namespace Orvane {
namespace {

using Engine::Log;
using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

void Put(JsonWriter& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
}

// UTC with milliseconds: 2027-01-02T03:04:05.678Z.
std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[96];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
    return text;
}

class DesktopAttribution final : public AttributionClient {
public:
    explicit DesktopAttribution(std::string service) : service_(std::move(service)) {}

    void Start(const AttributionSession& session) override {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        Begin(w, "session");
        Put(w, "appToken", ServiceText::Mask(session.appToken));
        if (!session.appId.empty()) Put(w, "appId", session.appId);
        if (!session.logLevel.empty()) {
            Put(w, "environment", session.sandbox ? "sandbox" : "production");
            Put(w, "logLevel", session.logLevel);
        }
        if (!session.urlStrategy.empty()) Put(w, "urlStrategy", session.urlStrategy);
        w.EndObject();
        Append(buffer);
    }

    void Report(const AttributionEvent& event) override {
        rapidjson::StringBuffer buffer;
        JsonWriter w(buffer);
        Begin(w, "event");
        Put(w, "event", event.name);
        if (!event.token.empty()) Put(w, "token", event.token);
        if (event.revenue) {
            w.Key("revenue");
            if (std::isfinite(*event.revenue)) w.Double(*event.revenue);
            else w.Null();
            Put(w, "currency", event.currency);
        }
        if (!event.parameters.empty()) {
            w.Key("parameters");
            w.StartObject();
            for (const auto& [key, value] : event.parameters) Put(w, key.c_str(), value);
            w.EndObject();
        }
        w.EndObject();
        Append(buffer);
    }

private:
    void Begin(JsonWriter& w, const char* type) const {
        w.StartObject();
        Put(w, "time", UtcNow());
        Put(w, "service", service_);
        Put(w, "type", type);
    }

    void Append(const rapidjson::StringBuffer& buffer) {
        const std::filesystem::path file =
            std::filesystem::path(Engine::Application::persistentDataPath()) / kAnalyticsFileName;
        std::ofstream out(file, std::ios::binary | std::ios::app);
        out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
        out.put('\n');
        out.flush();
        if (out) {
            failing_ = false;
        } else if (!failing_) {  // one line per run of failures
            failing_ = true;
            Log::Error("cannot append to " + file.string() + "; attribution records are lost");
        }
    }

    std::string service_;
    bool failing_ = false;
};

class DesktopPush final : public PushClient {
public:
    void CheckDependencies(std::function<void(const std::string&)> done) override { done("Available"); }
    void Subscribe(TokenHandler onToken, MessageHandler) override {
        if (onToken) onToken(Token());
    }
    void RequestPermission(std::function<void(bool)> done) override { done(true); }
    void GetToken(std::function<void(const std::string&)> done) override { done(Token()); }

private:
    static std::string Token() {
        std::string token = Engine::PlayerPrefs::GetString(kPushTokenKey);
        if (!token.empty()) return token;
        std::random_device random;
        static constexpr char kHex[] = "0123456789abcdef";
        token = "desktop-";
        for (int i = 0; i < 32; ++i) token += kHex[random() % 16];
        Engine::PlayerPrefs::SetString(kPushTokenKey, token);
        return token;
    }
};

class DesktopDevice final : public DeviceClient {
public:
    void ShareText(const std::string& text) override {
        std::string error;
        const bool copied = HasDisplay() && CopyToClipboard(text, error);
        Log::Info("share text " + ServiceText::Quoted(text) +
                  (copied ? " (copied to the clipboard)" : error.empty() ? " (no display)" : " (" + error + ")"));
    }

    void OpenUrl(const std::string& url) override {
        const std::string refused = CheckOpenableUrl(url);
        if (!refused.empty()) {
            Log::Warning("not opening " + ServiceText::Quoted(url) + ": " + refused);
            return;
        }
        if (!HasDisplay()) {
            Log::Info("no display; would open " + url);
            return;
        }
        std::string error;
        if (SpawnOpener(url, error)) Log::Info("opening " + url);
        else Log::Warning(error + "; not opened: " + url);
    }

    void StartActivity(const Intent& intent) override {
        std::string line = "intent action=" + intent.action + " data=" + ServiceText::Quoted(intent.data);
        for (const auto& [key, value] : intent.extras) line += " extra " + key + "=" + ServiceText::Quoted(value);
        Log::Info(line);
    }
};

}  // namespace

std::unique_ptr<AttributionClient> MakeDesktopAttribution(std::string service) {
    return std::make_unique<DesktopAttribution>(std::move(service));
}

std::unique_ptr<PushClient> MakeDesktopPush() { return std::make_unique<DesktopPush>(); }

std::unique_ptr<DeviceClient> MakeDesktopDevice() { return std::make_unique<DesktopDevice>(); }

bool HasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

std::string CheckOpenableUrl(const std::string& url) {
    // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"  (RFC 3986)
    const std::size_t colon = url.find(':');
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    bool scheme = colon != std::string::npos && colon > 0 && alpha(url[0]);
    for (std::size_t i = 1; scheme && i < colon; ++i) {
        const char c = url[i];
        scheme = alpha(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    }
    if (!scheme) return "not an address with a scheme";
    std::string name = url.substr(0, colon);
    for (char& c : name) c = static_cast<char>(c | 0x20);
    if (name == "file") return "local files are not opened";
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return "it holds spaces or control characters";
    return {};
}

}  // namespace Orvane

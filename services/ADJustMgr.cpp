#include "services/ADJustMgr.h"

#include <filesystem>

#include "boot/PathUtil.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/web/WebRequest.h"
#include "services/AdjustEventFile.h"
#include "services/DesktopClients.h"
#include "services/ServiceText.h"

namespace Orvane {
namespace {

using Engine::Log;

constexpr const char* kUrlStrategy = "india";
constexpr const char* kLogLevel = "info";

bool PlainFileName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace

AttributionClient& ADJustMgr::Client() {
    if (!client_) client_ = MakeDesktopAttribution("adjust");
    return *client_;
}

void ADJustMgr::Launch(const std::string& appToken, bool isSadnBox) {
    if (launched_) {
        Log::Info("adjust is already started; Launch with " + ServiceText::Mask(appToken) + " ignored");
        return;
    }
    launched_ = true;
    AttributionSession session;
    session.appToken = appToken;
    session.sandbox = isSadnBox;
    session.logLevel = kLogLevel;
    session.urlStrategy = kUrlStrategy;
    Client().Start(session);
    StartTask(LoadConfig(appToken));
}

Engine::Task ADJustMgr::LoadConfig(std::string appToken) {
    token = appToken;
    eventNameToToken.clear();
    const std::string shown = Engine::Application::streamingAssetsPath() + "/adjust/" + ServiceText::Mask(appToken) + ".txt";
    Log::Info("adjust filePaht = " + shown);
    if (!PlainFileName(appToken)) {
        Log::Error("adjust app token " + ServiceText::Mask(appToken) +
                   " is not a plain file name; no event names are read");
        co_return;
    }
    const std::filesystem::path file =
        std::filesystem::path(Engine::Application::streamingAssetsPath()) / "adjust" / (appToken + ".txt");
    const std::shared_ptr<Engine::WebRequest> request = Engine::WebRequest::Get(PathUtil::FileUri(file));
    request->Send();
    const Engine::Ref<ADJustMgr> self(this);
    co_await request;
    if (!self) co_return;
    const std::string text =
        request->result() == Engine::WebRequestResult::Success ? request->text() : std::string();
    if (text.empty()) {
        Log::Warning("adjust config == null");
        co_return;
    }
    const AdjustEventFile parsed = AdjustEventFile::Parse(text);
    for (const auto& [name, eventToken] : parsed.entries) {
        eventNameToToken[name] = eventToken;
        Log::Info("adjust -------------- key = " + name + "  value = " + eventToken);
    }
    if (!parsed.error.empty())
        Log::Error("adjust config " + shown + ": " + parsed.error + "; the entries after it are not read");
}

const std::string* ADJustMgr::Find(const std::string& eventName, bool logUnknown) const {
    const auto it = eventNameToToken.find(eventName);
    if (it != eventNameToToken.end()) return &it->second;
    if (logUnknown && ServiceText::OpenLog() && !token.empty())
        Log::Info("Error 未找到 上报事件 eventName = " + eventName);
    return nullptr;
}

void ADJustMgr::LogReport(const std::string& line) const {
    if (ServiceText::OpenLog()) Log::Info(line);
}

void ADJustMgr::AddEvent(const std::string& eventName) {
    const std::string* eventToken = Find(eventName, true);
    if (!eventToken) return;
    LogReport("上报事件 eventName = " + eventName + " eventToken = " + *eventToken);
    AttributionEvent event;
    event.name = eventName;
    event.token = *eventToken;
    Client().Report(event);
}

void ADJustMgr::AddDeposit(const std::string& eventName, double amount, const std::string& currency) {
    const std::string* eventToken = Find(eventName, true);
    if (!eventToken) return;
    LogReport("上报事件 eventName = " + eventName + " eventToken = " + *eventToken + " amount = " +
              ServiceText::Decimal(amount) + "currency = " + currency);
    AttributionEvent event;
    event.name = eventName;
    event.token = *eventToken;
    event.revenue = amount;
    event.currency = currency;
    Client().Report(event);
}

void ADJustMgr::AddEventWithParameter(const std::string& eventName, const std::string& key, const std::string& value) {
    const std::string* eventToken = Find(eventName, false);
    if (!eventToken) return;
    AttributionEvent event;
    event.name = eventName;
    event.token = *eventToken;
    event.parameters[key] = value;
    Client().Report(event);
}

}  // namespace Orvane

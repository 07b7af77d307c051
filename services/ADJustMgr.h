#pragma once
// The first attribution service: started once per run by the update manager when
// config.txt names an `adJustToken` (InstallAttributionStart), then reports the scripts'
// named events. Event names map to the service's event tokens through the package file
// "/adjust/" + app token + ".txt" (AdjustEventFile.h), read by the LoadConfig task that
// Launch starts; until it has been read, and for names it does not hold, reports are
// dropped.
//
//   ADJustMgr::Instance()->AddEvent("level_up");
//   ADJustMgr::Instance()->AddDeposit("buy", 9.99, "USD");
//
// Debug lines (when config.txt's openLog is set): "上报事件 eventName = <name> eventToken =
// <token>" per report, "Error 未找到 上报事件 eventName = <name>" for an unknown name once an
// app token is set. The app token appears in logs only masked (ServiceText::Mask), also in
// the file location line "adjust filePaht = ...".
//
// Settled behaviour: a second Launch in the same run is ignored (a restart re-reads
// config.txt; the client and the map stay as they are); an app token that is not a plain
// file name (empty, "." or "..", or holding '/', '\\' or NUL) is refused with an error line
// and no file is read; LoadConfig replaces the map instead of adding to an old one.
// Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/tasks/Task.h"
#include "foundation/MonoSingleton.h"
#include "services/ServiceClients.h"

namespace Orvane {

class ADJustMgr : public MonoSingleton<ADJustMgr> {
public:
    /// Event name -> the service's event token.
    std::map<std::string, std::string> eventNameToToken;
    /// The app token (set when LoadConfig starts).
    std::string token;

    /// Configures and starts the client (sandbox or production), then starts LoadConfig.
    void Launch(const std::string& appToken, bool isSadnBox);
    /// Reads the event-name file of `appToken` from the package folder (frame-stepped).
    Engine::Task LoadConfig(std::string appToken);

    void AddEvent(const std::string& eventName);
    void AddDeposit(const std::string& eventName, double amount, const std::string& currency);
    /// Unknown names are ignored without a line.
    void AddEventWithParameter(const std::string& eventName, const std::string& key, const std::string& value);

    /// The client reports go to (the desktop one unless one was given).
    AttributionClient& Client();
    void SetClient(std::unique_ptr<AttributionClient> client) { client_ = std::move(client); }
    bool Launched() const { return launched_; }

private:
    /// The mapped token, or none (with the unknown-name line when asked).
    const std::string* Find(const std::string& eventName, bool logUnknown) const;
    void LogReport(const std::string& line) const;

    std::unique_ptr<AttributionClient> client_;
    bool launched_ = false;
};

}  // namespace Orvane

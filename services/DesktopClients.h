#pragma once
// The desktop implementations of the service clients, the ones the host runs with:
//
// Attribution: every session start and reported event is appended as one JSON line to
// "analytics.jsonl" in the data folder, so that a game team sees what its scripts report:
//   {"time":"2027-01-02T03:04:05.678Z","service":"adjust","type":"session","appToken":"abcd…",
//    "environment":"sandbox","logLevel":"info","urlStrategy":"india"}
//   {"time":…,"service":"adjust","type":"event","event":"level_up","token":"tok1"}
//   {"time":…,"service":"adjust","type":"event","event":"buy","token":"tok2","revenue":9.99,
//    "currency":"USD"}                                  (deposits; a non-finite amount is null)
//   {"time":…,"service":"adjust","type":"event","event":"x","token":"t","parameters":{"k":"v"}}
//   {"time":…,"service":"appsflyer","type":"session","appToken":"abcd…","appId":"…"}
//   {"time":…,"service":"appsflyer","type":"event","event":"purchase","parameters":{"k":"v"}}
// The app token or key is written masked (ServiceText::Mask), never in full.
//
// Push: the library is always available and permission is granted; the push token is made
// once (random) and kept in the preferences under kPushTokenKey; it is notified once right
// after the notifications are subscribed, as a device does when it registers.
//
// Device: with a display (DISPLAY or WAYLAND_DISPLAY set), URLs open with the desktop's
// opener (xdg-open, started without a shell); without one they are logged. Only addresses
// with a scheme other than "file" and without control characters or spaces are opened
// (CheckOpenableUrl). A shared text goes to the clipboard (with a display) and is logged;
// an intent is logged with its action, data and extras.
#include <memory>
#include <string>

#include "services/ServiceClients.h"

namespace Orvane {

inline constexpr const char* kAnalyticsFileName = "analytics.jsonl";
inline constexpr const char* kPushTokenKey = "fireBasePushToken";

/// `service` names the line's service ("adjust", "appsflyer").
std::unique_ptr<AttributionClient> MakeDesktopAttribution(std::string service);
std::unique_ptr<PushClient> MakeDesktopPush();
std::unique_ptr<DeviceClient> MakeDesktopDevice();

/// "" when `url` may be handed to the desktop's opener, else why not.
std::string CheckOpenableUrl(const std::string& url);

/// Whether a display server is named in the environment.
bool HasDisplay();

/// Starts `xdg-open url` (argv, no shell) and reaps it in the background; false with
/// `error` when it could not be started.
bool SpawnOpener(const std::string& url, std::string& error);

/// Puts `text` on the desktop clipboard (SDL); false with `error` when there is none.
bool CopyToClipboard(const std::string& text, std::string& error);
/// The clipboard's text ("" when none), for checks.
std::string ClipboardText();

}  // namespace Orvane

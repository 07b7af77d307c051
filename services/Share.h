#pragma once
// Sharing for the scripts: the system share sheet, a messaging link with an encoded
// message, and the SMS composer (an intent with the action ACTION_SENDTO, the data
// "smsto:" + number and the extra "sms_body"). Sending stays with the user.
//
//   Share::Instance()->ShareTextWithWhatsApp("https://wa.me/?text=", "Join me at table 7!");
//
// SendSmsMessage raises the platform's error to the caller when nothing handles the
// intent. Main thread only.
#include <memory>
#include <string>

#include "foundation/Singleton.h"
#include "services/ServiceClients.h"

namespace Orvane {

class Share : public Singleton<Share> {
public:
    /// android.content.Intent.ACTION_SENDTO.
    static constexpr const char* kActionSendTo = "android.intent.action.SENDTO";

    void ShareText(const std::string& text);
    /// Opens `text` + `message` percent-encoded per RFC 3986 (ServiceText::PercentEncode);
    /// `text` is the messaging app's link prefix, query key included.
    void ShareTextWithWhatsApp(const std::string& text, const std::string& message);
    void SendSmsMessage(const std::string& phoneNumber, const std::string& message);
    void Dispose() override {}

    DeviceClient& Client();
    void SetClient(std::unique_ptr<DeviceClient> client) { client_ = std::move(client); }

private:
    std::unique_ptr<DeviceClient> client_;
};

}  // namespace Orvane

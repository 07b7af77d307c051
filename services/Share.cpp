/*
 * Turns the three share requests into calls on one device client, which is created on first use
 * unless SetClient supplied one.
 */
#include "services/Share.h"

#include "services/DesktopClients.h"
#include "services/ServiceText.h"

namespace Orvane {

DeviceClient& Share::Client() {
    if (!client_) client_ = MakeDesktopDevice();
    return *client_;
}

void Share::ShareText(const std::string& text) { Client().ShareText(text); }

void Share::ShareTextWithWhatsApp(const std::string& text, const std::string& message) {
    // Only message is encoded, so the link in text keeps its '?' and '='; the message "a b&c" is
    // appended as "a%20b%26c".
    Client().OpenUrl(text + ServiceText::PercentEncode(message));
}

void Share::SendSmsMessage(const std::string& phoneNumber, const std::string& message) {
    Intent intent;
    intent.action = kActionSendTo;
    intent.data = "smsto:" + phoneNumber;
    intent.extras["sms_body"] = message;
    Client().StartActivity(intent);
}

}  // namespace Orvane

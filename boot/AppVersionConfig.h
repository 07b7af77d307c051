#pragma once
// What the scripts hand to the app-version dialog (UIInitLoading::UpdateAppVersion): the
// dialog uses forceUpdate (no cancel button) and content (its message); version and url
// are carried for the scripts' own use.
#include <string>

namespace Orvane {

class AppVersionConfig {
public:
    std::string version;
    bool forceUpdate = false;
    std::string url;
    std::string content;
};

}  // namespace Orvane

#pragma once
// The web-host bridge. When the game runs inside a web page, the page hands its own
// address to WebGLReceiver.OnUrlCallback; the query parameters land in WebGLManager's
// `dict` (a key keeps its first value; no percent-decoding) for the scripts to read, and
// "lang" sets the start-up language preference "languageid" ("en" 1, "pt" 2, other values
// nothing).
//
//   receiver:OnUrlCallback("https://host/game/?lang=pt&room=7")
//   WebGLManager.Instance:GetKey("room")   --> "7"
//
// Query reading: the part after the first '?' up to a second '?' (the whole text without
// any '?'), split on '&'; each piece holding '=' gives the name and value (its first two
// '=' fields); pieces without '=' are skipped.
//
// The bridge's scene object carries both components; a manager created without a receiver
// beside it (e.g. by Instance()) adds one, so that the bridge always works. Main thread only.
#include <map>
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "foundation/MonoSingleton.h"

namespace Orvane {

class WebGLReceiver : public Engine::Behaviour {
public:
    /// Set when the component is created and by Init(); nothing reads it for a decision.
    bool Inited = false;

    /// Where the hosting page hands over its address.
    void OnUrlCallback(const std::string& url);
    void Init() { Inited = true; }

protected:
    void Awake() override { Inited = true; }
};

class WebGLManager : public MonoSingleton<WebGLManager> {
public:
    Engine::Ref<WebGLReceiver> receiver;
    /// The stored query parameters.
    std::map<std::string, std::string> dict;

    /// The stored value, or none (with the debug line "can not fine key = <key>").
    std::optional<std::string> GetKey(const std::string& key);
    void AddKey(const std::string& key, const std::string& keyValue);
    /// The form-URL encoding of HttpTool::UrlEncode.
    std::string UrlEncode(const std::string& url) const;

protected:
    void Init() override;
};

}  // namespace Orvane

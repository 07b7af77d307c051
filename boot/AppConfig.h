#pragma once
// The start-up configuration "config.txt" of the package folder: one JSON object.
//
// Members (unknown members are ignored; a missing member, or one that is null, keeps
// the default):
//   channel          number (32-bit integer)  0     distribution channel
//   version          string                   none  content version shipped in the package
//   gameParam        string                   none  "all": remote mode; anything else package mode
//   connectServer    string                   none  game-server address for the scripts
//   updateUrl        string                   ""    base address of the content server
//   openLog          boolean                  false debug-log switch
//   adJustToken      string                   ""    first attribution service (empty: not started)
//   isAdJustSandBox  boolean                  false that service's sandbox environment
//   appsFlyerKey     string                   ""    second attribution service (empty: not started)
//   appVersionUrl    string                   ""    address of the scripts' app-version check
//   secretKey        string                   ""    key of the scripts' XOR codec (LuaManager)
//   luaAssetKey      string                   ""    key of encoded built-in script assets (LuaAsset)
//   caFile           string                   ""    CA bundle (PEM) for HTTPS, relative to the
//                                                   package folder; "": the system's store
//   filesPerFrame    number (at least 1)      1     files a download pass starts per frame
//   contentPublicKey string                   ""    Ed25519 key (base64 of 32 bytes) that signs
//                                                   the server's manifests; "": none required
//   updateUrls       array of strings         []    fallback content servers, after updateUrl
//   rollback         boolean                  false content that fails to start twice is
//                                                   replaced by the previous version's
//                                                   (ContentRollback.h)
// The two keys must match the content; empty leaves the host's setting as it is.
// contentPublicKey must be a key's text form (ContentSignature.h), or the text is not a
// configuration: a mistyped key never turns the signature check off.
//
// A text that is not a JSON object, or a member of the wrong type, is not a
// configuration: Parse names the problem and nothing of the text is used.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Orvane {

struct AppConfig {
    std::int32_t channel = 0;
    std::optional<std::string> version;
    std::optional<std::string> gameParam;
    std::optional<std::string> connectServer;
    std::string updateUrl;
    bool openLog = false;
    std::string adJustToken;
    bool isAdJustSandBox = false;
    std::string appsFlyerKey;
    std::string appVersionUrl;
    std::string secretKey;
    std::string luaAssetKey;
    std::string caFile;
    std::int32_t filesPerFrame = 1;
    std::string contentPublicKey;
    std::vector<std::string> updateUrls;
    bool rollback = false;

    /// The content servers in the order they are tried: updateUrl (when not empty), then
    /// each of updateUrls not listed before. Empty when neither names one.
    std::vector<std::string> ContentServers() const;

    /// The configuration in `text` (a leading UTF-8 byte-order mark is skipped); none,
    /// with `error` saying why (JSON error and offset, or the member and its expected
    /// type), when the text is not one.
    static std::optional<AppConfig> Parse(std::string_view text, std::string& error);

    friend bool operator==(const AppConfig&, const AppConfig&) = default;
};

}  // namespace Orvane

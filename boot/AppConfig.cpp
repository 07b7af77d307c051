#include "boot/AppConfig.h"

#include <algorithm>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "boot/ContentSignature.h"

namespace Orvane {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

using Member = rapidjson::Value::ConstMemberIterator;

/// The member `name`, or none when it is missing or null.
const rapidjson::Value* Find(const rapidjson::Value& object, const char* name) {
    // FindMember requires an object, which Parse has checked by then. The returned pointer refers
    // into the document and is valid only while that lives.
    const Member it = object.FindMember(name);
    if (it == object.MemberEnd() || it->value.IsNull()) return nullptr;
    return &it->value;
}

bool ReadString(const rapidjson::Value& object, const char* name, std::optional<std::string>& out, std::string& error) {
    const rapidjson::Value* v = Find(object, name);
    if (!v) return true;
    if (!v->IsString()) {
        error = std::string("member \"") + name + "\" is not a string";
        return false;
    }
    // The explicit length keeps a string that contains an escaped NUL whole.
    out.emplace(v->GetString(), v->GetStringLength());
    return true;
}

// Reading through an optional tells a missing member from a present "": the first keeps the
// default, the second overwrites it.
bool ReadString(const rapidjson::Value& object, const char* name, std::string& out, std::string& error) {
    std::optional<std::string> value;
    if (!ReadString(object, name, value, error)) return false;
    if (value) out = std::move(*value);
    return true;
}

bool ReadBool(const rapidjson::Value& object, const char* name, bool& out, std::string& error) {
    const rapidjson::Value* v = Find(object, name);
    if (!v) return true;
    if (!v->IsBool()) {
        error = std::string("member \"") + name + "\" is not a boolean";
        return false;
    }
    out = v->GetBool();
    return true;
}

bool ReadInt(const rapidjson::Value& object, const char* name, std::int32_t& out, std::string& error) {
    const rapidjson::Value* v = Find(object, name);
    if (!v) return true;
    // 3000000000 is refused because it exceeds 32 bits, and 1.0 because it is parsed as a double.
    if (!v->IsInt()) {
        error = std::string("member \"") + name + "\" is not a 32-bit whole number";
        return false;
    }
    out = v->GetInt();
    return true;
}

bool ReadStringList(const rapidjson::Value& object, const char* name, std::vector<std::string>& out,
                    std::string& error) {
    const rapidjson::Value* v = Find(object, name);
    if (!v) return true;
    const std::string problem = std::string("member \"") + name + "\" is not an array of strings";
    if (!v->IsArray()) {
        error = problem;
        return false;
    }
    for (const rapidjson::Value& item : v->GetArray()) {
        if (!item.IsString()) {
            error = problem;
            return false;
        }
        out.emplace_back(item.GetString(), item.GetStringLength());
    }
    return true;
}

}  // namespace

std::vector<std::string> AppConfig::ContentServers() const {
    std::vector<std::string> servers;
    if (!updateUrl.empty()) servers.push_back(updateUrl);
    for (const std::string& url : updateUrls)
        if (!url.empty() && std::find(servers.begin(), servers.end(), url) == servers.end()) servers.push_back(url);
    return servers;
}

std::optional<AppConfig> AppConfig::Parse(std::string_view text, std::string& error) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError()) {
        error = std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                std::to_string(doc.GetErrorOffset()) + ")";
        return std::nullopt;
    }
    if (!doc.IsObject()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AppConfig c;
    const bool ok = ReadInt(doc, "channel", c.channel, error) && ReadString(doc, "version", c.version, error) &&
                    ReadString(doc, "gameParam", c.gameParam, error) &&
                    ReadString(doc, "connectServer", c.connectServer, error) &&
                    ReadString(doc, "updateUrl", c.updateUrl, error) && ReadBool(doc, "openLog", c.openLog, error) &&
                    ReadString(doc, "adJustToken", c.adJustToken, error) &&
                    ReadBool(doc, "isAdJustSandBox", c.isAdJustSandBox, error) &&
                    ReadString(doc, "appsFlyerKey", c.appsFlyerKey, error) &&
                    ReadString(doc, "appVersionUrl", c.appVersionUrl, error) &&
                    ReadString(doc, "secretKey", c.secretKey, error) &&
                    ReadString(doc, "luaAssetKey", c.luaAssetKey, error) &&
                    ReadString(doc, "caFile", c.caFile, error) && ReadInt(doc, "filesPerFrame", c.filesPerFrame, error) &&
                    ReadString(doc, "contentPublicKey", c.contentPublicKey, error) &&
                    ReadStringList(doc, "updateUrls", c.updateUrls, error) &&
                    ReadBool(doc, "rollback", c.rollback, error);
    if (!ok) return std::nullopt;
    if (c.filesPerFrame < 1) {
        error = "member \"filesPerFrame\" is below 1";
        return std::nullopt;
    }
    if (!c.contentPublicKey.empty() && !ContentSignature::ParsePublicKey(c.contentPublicKey)) {
        error = "member \"contentPublicKey\" is not an Ed25519 public key (base64 of 32 bytes)";
        return std::nullopt;
    }
    return c;
}

}  // namespace Orvane

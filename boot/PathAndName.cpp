#include "boot/PathAndName.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include "engine/core/Log.h"

namespace Orvane {
namespace {

constexpr std::string_view kPathListBom = "\xEF\xBB\xBF";

/// Reads a string member into `out`; a missing member leaves it empty.
bool ReadMember(const rapidjson::Value& object, const char* name, std::string& out) {
    const auto it = object.FindMember(name);
    if (it == object.MemberEnd()) return true;
    // A JSON null is a present member that is not a string, so it fails the whole list.
    if (!it->value.IsString()) return false;
    out.assign(it->value.GetString(), it->value.GetStringLength());
    return true;
}

// Returning nullopt_t lets ReadList log and leave in one statement.
std::nullopt_t Fail(const std::string& why) {
    Engine::Log::Error("copy list: " + why);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<PathAndName>> PathAndName::ReadList(std::string_view text) {
    if (text.starts_with(kPathListBom)) text.remove_prefix(kPathListBom.size());
    if (text.empty()) return Fail("empty text");
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());  // no recursion on deep nesting
    if (doc.HasParseError())
        return Fail(std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " at offset " +
                    std::to_string(doc.GetErrorOffset()) + ")");
    if (!doc.IsArray()) return Fail("not a JSON array");

    std::vector<PathAndName> list;
    list.reserve(doc.Size());
    for (const rapidjson::Value& item : doc.GetArray()) {
        const std::string index = std::to_string(list.size());
        if (!item.IsObject()) return Fail("entry " + index + " is not an object");
        PathAndName entry;
        if (!ReadMember(item, "path", entry.path) || !ReadMember(item, "pathName", entry.pathName))
            return Fail("entry " + index + ": \"path\" and \"pathName\" must be strings");
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace Orvane

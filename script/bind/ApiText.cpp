#include "script/bind/ApiText.h"

#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "engine/reflect/ApiDump.h"
#include "engine/reflect/Registry.h"
#include "script/bind/Binder.h"

namespace Orvane::Bind {

namespace {

std::string PathWithoutHost(const Engine::TypeInfo& type) {
    std::string_view path = type.scriptPath();
    if (path.starts_with("Host.")) path.remove_prefix(5);
    return std::string(path);
}

/// The type a listing block describes: its header is "<kind> <display name>[ : <base>]".
const Engine::TypeInfo* BlockType(std::string_view header, const std::map<std::string, const Engine::TypeInfo*, std::less<>>& byName) {
    const std::size_t space = header.find(' ');
    if (space == std::string_view::npos) return nullptr;
    std::string_view name = header.substr(space + 1);
    if (const std::size_t colon = name.find(" : "); colon != std::string_view::npos) name = name.substr(0, colon);
    const auto it = byName.find(name);
    return it == byName.end() ? nullptr : it->second;
}

void AddScriptMembers(std::ostringstream& out, const Engine::TypeInfo& type) {
    for (const NativeMethodInfo& m : NativeMethodsOf(PathWithoutHost(type))) {
        const char* label = m.isStatic ? "  native static method " : "  native method ";
        if (m.forms.empty()) out << label << m.name << "(...)\n";
        for (const NativeForm& form : m.forms) out << label << m.name << FormText(form) << '\n';
    }
    for (const NativeMethodInfo& m : BuiltInMembersOf(type))
        for (const NativeForm& form : m.forms) out << "  script method " << m.name << FormText(form) << '\n';
}

}  // namespace

std::string FormText(const NativeForm& form) {
    std::string text = "(";
    for (std::size_t i = 0; i < form.params.size(); ++i) {
        if (i) text += ", ";
        text += form.params[i].name + ": " + form.params[i].type;
    }
    text += ")";
    if (!form.result.empty()) text += " -> " + form.result;
    return text;
}

std::string WriteScriptApi(const Engine::Registry& registry) {
    std::map<std::string, const Engine::TypeInfo*, std::less<>> byName;
    for (const Engine::TypeInfo* type : registry.All())
        if (!type->scriptPath().empty()) byName.emplace(type->DisplayName(), type);

    std::istringstream listing(Engine::DumpApi(registry));
    std::ostringstream out;
    const Engine::TypeInfo* current = nullptr;
    std::string line;
    while (std::getline(listing, line)) {
        if (!line.empty() && line.front() != ' ') {
            if (current) AddScriptMembers(out, *current);
            current = BlockType(line, byName);
        }
        out << line << '\n';
    }
    if (current) AddScriptMembers(out, *current);
    return out.str();
}

}  // namespace Orvane::Bind

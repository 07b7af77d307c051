// Lookups that reach the registry when a name is missing from a state's tables: types and
// namespaces registered after OpenHost (`Host.X.Y`), static and instance members added to a
// type after its tables were built (Registry::Extend, AddNativeMethod). Each found entry is
// stored in the table it was missing from, so the registry is asked once per name; names that
// stay unknown ask again on every read (they read as nil).
#include <string>
#include <string_view>

#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"

namespace Orvane::Bind::detail {

namespace {

std::string_view Relative(std::string_view path) {
    if (path == "Host") return {};
    if (path.starts_with("Host.")) path.remove_prefix(5);
    return path;
}

std::string Join(std::string_view prefix, std::string_view name) {
    std::string path(prefix);
    if (!path.empty()) path += '.';
    path += name;
    return path;
}

const Engine::TypeInfo* FindType(const std::string& relative) {
    const Engine::Registry& r = Engine::Registry::Instance();
    if (const Engine::TypeInfo* t = r.FindByScriptPath("Host." + relative)) return t;
    return r.FindByScriptPath(relative);
}

bool HasTypesUnder(const std::string& relative) {
    const std::string prefix = relative + ".";
    for (const Engine::TypeInfo* t : Engine::Registry::Instance().All())
        if (Relative(t->scriptPath()).starts_with(prefix)) return true;
    return false;
}

// __index of a namespace table: upvalue 1 is its path below Host.
int NamespaceIndex(lua_State* L) {
    if (lua_type(L, 2) != LUA_TSTRING) return 0;
    State& state = GetState(L);
    std::size_t len = 0;
    const char* key = lua_tolstring(L, 2, &len);
    std::size_t prefixLen = 0;
    const char* prefix = lua_tolstring(L, lua_upvalueindex(1), &prefixLen);
    return PushLateEntry(state, L, 1, Join(std::string_view(prefix, prefixLen), std::string_view(key, len))) ? 1 : 0;
}

}  // namespace

bool PushLateEntry(State& state, lua_State* L, int table, const std::string& relativePath) {
    table = lua_absindex(L, table);
    const std::size_t dot = relativePath.rfind('.');
    const std::string leaf = dot == std::string::npos ? relativePath : relativePath.substr(dot + 1);
    if (const Engine::TypeInfo* type = FindType(relativePath)) {
        PushTypeTable(state, L, *type);
    } else if (HasTypesUnder(relativePath)) {
        lua_newtable(L);
        SetNamespaceLookup(L, -1, relativePath);
    } else {
        return false;
    }
    lua_pushlstring(L, leaf.data(), leaf.size());
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
    return true;
}

void SetNamespaceLookup(lua_State* L, int table, const std::string& relativePath) {
    table = lua_absindex(L, table);
    lua_createtable(L, 0, 1);
    lua_pushlstring(L, relativePath.data(), relativePath.size());
    lua_pushcclosure(L, NamespaceIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, table);
}

}  // namespace Orvane::Bind::detail

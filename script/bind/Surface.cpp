// What scripts reach on a type, for listings and for the test that holds the listings to the
// binder: the built-in members every value gets, and the names read back from the tables the
// binder builds.
#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"
#include "script/bind/Binder.h"

namespace Orvane::Bind {

namespace {

/// Appends the string keys of the table at `index`.
void AddKeys(lua_State* L, int index, std::vector<std::string>& out) {
    index = lua_absindex(L, index);
    lua_pushnil(L);
    while (lua_next(L, index)) {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING) out.emplace_back(lua_tostring(L, -1));
    }
}

/// Pushes the table a closure at `index` keeps as its first upvalue, or the table itself.
void PushLookupTable(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TFUNCTION) {
        if (!lua_getupvalue(L, index, 1)) lua_pushnil(L);
    } else {
        lua_pushvalue(L, index);
    }
}

}  // namespace

std::vector<NativeMethodInfo> BuiltInMembersOf(const Engine::TypeInfo& type) {
    if (type.kind() == Engine::TypeKind::Static || type.kind() == Engine::TypeKind::Enum) return {};  // no values
    std::vector<NativeMethodInfo> members{{"IsNull", false, {NativeForm{{}, "boolean"}}}};
    const Engine::TypeInfo* behaviour = Engine::Registry::Instance().FindByName("Engine::Behaviour");
    if (behaviour && type.IsA(*behaviour)) {
        members.push_back({"StartCoroutine", false, {NativeForm{{NativeParam{"fn", "async fun(...: any)"}, NativeParam{"...", "any"}}, "any"}}});
        members.push_back({"StopCoroutine", false, {NativeForm{{NativeParam{"handle", "any"}}, ""}}});
    }
    return members;
}

std::vector<std::string> ReachableNames(lua_State* L, const Engine::TypeInfo& type, bool instance) {
    detail::State* state = detail::FindState(L);
    if (!state) throw std::logic_error("ReachableNames: the host binder is not open in this Lua state");
    const int top = lua_gettop(L);
    std::vector<std::string> names;
    if (instance) {
        detail::PushMetatable(*state, L, type);
        lua_getfield(L, -1, "__index");
        PushLookupTable(L, -1);
        if (lua_istable(L, -1)) AddKeys(L, -1, names);
    } else {
        detail::PushTypeTable(*state, L, type);
        AddKeys(L, -1, names);
        if (lua_getmetatable(L, -1)) {
            lua_getfield(L, -1, "__index");
            PushLookupTable(L, -1);
            if (lua_istable(L, -1)) AddKeys(L, -1, names);
        }
    }
    lua_settop(L, top);
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return names;
}

}  // namespace Orvane::Bind

// Lua values to reflection Values and back; engine-object identity; host-value handles.
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"

namespace Orvane::Bind::detail {

namespace {

constexpr int kMaxTableDepth = 32;

Engine::Value TableToList(State& state, lua_State* L, int index, int depth) {
    if (depth > kMaxTableDepth) throw Engine::ReflectionError("table nested too deeply to pass to the host");
    index = lua_absindex(L, index);
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    Engine::Value::List list;
    list.reserve(static_cast<std::size_t>(n));
    for (lua_Integer i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, i);
        if (lua_istable(L, -1) && !ToHandle(L, -1)) {
            list.push_back(TableToList(state, L, -1, depth + 1));
        } else {
            list.push_back(ToValue(state, L, -1));
        }
        lua_pop(L, 1);
    }
    return Engine::Value(std::move(list));
}

}  // namespace

Handle* ToHandle(lua_State* L, int index) noexcept {
    // Light userdata have no length, so the size test also rules them out.
    auto* h = static_cast<Handle*>(lua_touserdata(L, index));
    if (!h || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
    return h->magic == kHandleMagic ? h : nullptr;
}

std::string LuaTypeName(lua_State* L, int index) {
    if (const Handle* h = ToHandle(L, index)) return h->type ? h->type->DisplayName() : std::string("host value");
    if (lua_type(L, index) == LUA_TNUMBER) return lua_isinteger(L, index) ? "integer" : "number";
    return luaL_typename(L, index);
}

Engine::Value ToValue(State& state, lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TNONE:
        case LUA_TNIL: return Engine::Value();
        case LUA_TBOOLEAN: return Engine::Value(lua_toboolean(L, index) != 0);
        case LUA_TNUMBER:
            if (lua_isinteger(L, index)) return Engine::Value(static_cast<std::int64_t>(lua_tointeger(L, index)));
            return Engine::Value(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return Engine::Value(std::string(s, len));
        }
        case LUA_TUSERDATA:
            if (const Handle* h = ToHandle(L, index)) {
                if (h->closed) return Engine::Value();
                return h->value;
            }
            throw Engine::ReflectionError("a " + LuaTypeName(L, index) + " userdata cannot be passed to the host");
        case LUA_TTABLE: return TableToList(state, L, index, 0);
        case LUA_TFUNCTION: return MakeScriptFunction(state, L, index);
        default: throw Engine::ReflectionError(std::string("a ") + luaL_typename(L, index) + " cannot be passed to the host");
    }
}

Handle* NewHandle(State& state, lua_State* L, const Engine::TypeInfo& type, Engine::Value value) {
    auto* h = static_cast<Handle*>(lua_newuserdatauv(L, sizeof(Handle), 0));
    new (h) Handle();
    h->type = &type;
    h->value = std::move(value);
    PushMetatable(state, L, type);
    lua_setmetatable(L, -2);
    return h;
}

void PushEngineObject(State& state, lua_State* L, Engine::Object* object) {
    if (!object || !object->LifeToken() || !object->LifeToken()->object) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.objectsRef);
    lua_rawgetp(L, -1, object);
    if (const Handle* h = ToHandle(L, -1); h && h->value.ObjectOrNull() == object) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const Engine::TypeInfo* type = Engine::NearestType(*object);
    if (!type) type = Engine::Registry::Instance().Find<Engine::Object>();
    if (!type) {
        lua_pop(L, 1);
        throw Engine::ReflectionError("engine objects are not registered");
    }
    NewHandle(state, L, *type, Engine::Value(object));
    lua_pushvalue(L, -1);
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

int PushValue(State& state, lua_State* L, const Engine::Value& value) {
    switch (value.kind()) {
        case Engine::ValueKind::Nil: lua_pushnil(L); break;
        case Engine::ValueKind::Bool: lua_pushboolean(L, value.AsBool()); break;
        case Engine::ValueKind::Int: lua_pushinteger(L, static_cast<lua_Integer>(value.AsInt())); break;
        case Engine::ValueKind::Float: lua_pushnumber(L, static_cast<lua_Number>(value.AsFloat())); break;
        case Engine::ValueKind::String: {
            const std::string& s = value.AsString();
            lua_pushlstring(L, s.data(), s.size());
            break;
        }
        case Engine::ValueKind::Object: PushEngineObject(state, L, value.ObjectOrNull()); break;
        case Engine::ValueKind::Boxed: NewHandle(state, L, *value.BoxedType(), value); break;
        case Engine::ValueKind::List: {
            const Engine::Value::List& list = value.AsList();
            lua_createtable(L, static_cast<int>(list.size()), 0);
            lua_Integer i = 1;
            for (const Engine::Value& item : list) {
                PushValue(state, L, item);
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        case Engine::ValueKind::Function: PushHostFunction(state, L, value.AsFunction()); break;
    }
    return 1;
}

}  // namespace Orvane::Bind::detail

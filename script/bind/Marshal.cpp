// Lua values to reflection Values and back; engine-object identity; host-value handles.
// Tables cross as lists (keys 1..n) or maps (string keys), both ways and nested.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/reflect/Registry.h"
#include "script/bind/BindInternal.h"

namespace Orvane::Bind::detail {

namespace {

// Nesting limit, also the basis for the size of TablePath. The test in TableToValue lets depths 0
// to 32 through, so 33 tables may be nested and the 34th raises.
constexpr int kMaxTableDepth = 32;

/// The tables being read, outermost first: a table met again inside itself is a cycle.
struct TablePath {
    // One slot more than the limit, because a table at depth 32 is still accepted and written to
    // index 32.
    const void* tables[kMaxTableDepth + 1] = {};
    int depth = 0;
};

/// A table key for messages: 'name', 7, 1.5, or its Lua type.
std::string KeyText(lua_State* L, int index) {
    switch (lua_type(L, index)) {
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            return "'" + std::string(s, len) + "'";
        }
        case LUA_TNUMBER: {
            lua_pushvalue(L, index);  // format a copy: converting the key itself would upset lua_next
            std::string text = lua_tostring(L, -1);
            lua_pop(L, 1);
            return text;
        }
        default: return std::string("a ") + luaL_typename(L, index);
    }
}

Engine::Value TableToValue(State& state, lua_State* L, int index, TablePath& path);

// Nested tables must come through here, not through ToValue, which would start an empty TablePath
// and lose both the cycle check and the depth count.
Engine::Value ItemToValue(State& state, lua_State* L, int index, TablePath& path) {
    if (lua_istable(L, index)) return TableToValue(state, L, index, path);
    return ToValue(state, L, index);
}

/// A table with keys 1..n is a List, one whose keys are all strings a Map (sorted by key), an
/// empty one an empty List. Any other key would be dropped, so it raises naming the key.
Engine::Value TableToValue(State& state, lua_State* L, int index, TablePath& path) {
    // The loop below pushes keys and values, which would shift a relative index such as -1.
    index = lua_absindex(L, index);
    const void* self = lua_topointer(L, index);
    // Compares with the enclosing tables only. The same table used twice side by side is fine and
    // is read twice, since its entry is gone again after the first read.
    for (int i = 0; i < path.depth; ++i)
        if (path.tables[i] == self) throw Engine::ReflectionError("a table that contains itself cannot be passed to the host");
    if (path.depth > kMaxTableDepth) throw Engine::ReflectionError("table nested too deeply to pass to the host");
    // Reserved per level, because each nested table keeps its parent's key and value on the stack
    // while it is read.
    if (!lua_checkstack(L, 8)) throw Engine::ReflectionError("out of Lua stack space reading a table");
    path.tables[path.depth++] = self;

    // The raw length ignores __len. With holes Lua may report any border: {1, nil, 3} with n = 3
    // gives a list with a nil in the middle, while n = 1 makes key 3 raise.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, index));
    Engine::Value::Map map;
    bool listKeys = false;
    // This pass checks all keys and collects map entries, but only notes that list keys exist.
    // lua_next has no fixed order, so the list items are read by index afterwards.
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
        // Key at -2, value at -1; the key stays for lua_next, so strings are read without converting numbers.
        if (lua_type(L, -2) == LUA_TSTRING) {
            if (listKeys) throw Engine::ReflectionError("table mixes list items with key " + KeyText(L, -2) +
                                                        "; pass either a list (keys 1..n) or a map (string keys)");
            std::size_t len = 0;
            const char* key = lua_tolstring(L, -2, &len);
            // The key stays on the stack during the recursive read, so its character pointer
            // remains valid whichever argument is evaluated first.
            map.emplace_back(std::string(key, len), ItemToValue(state, L, -1, path));
        } else if (lua_isinteger(L, -2) && lua_tointeger(L, -2) >= 1 && lua_tointeger(L, -2) <= n) {
            if (!map.empty()) throw Engine::ReflectionError("table mixes list items with key '" + map.front().first +
                                                            "'; pass either a list (keys 1..n) or a map (string keys)");
            listKeys = true;
        } else {
            // The range is shown only when there is one: with n = 2, key 5 is reported with
            // "(1..2)", while a table with length 0 gets no range.
            const std::string range = n > 0 ? " (1.." + std::to_string(n) + ")" : "";
            throw Engine::ReflectionError("table key " + KeyText(L, -2) + " is neither a list index" + range +
                                          " nor a string");
        }
        // Removes the value but leaves the key, which lua_next uses to find the next entry.
        lua_pop(L, 1);
    }

    Engine::Value result;
    if (!map.empty()) {
        // Gives equal tables the same order of entries, whatever order lua_next delivered them in.
        std::sort(map.begin(), map.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        result = Engine::Value(std::move(map));
    } else {
        // An empty table arrives here too, with n = 0, and becomes an empty list.
        Engine::Value::List list;
        list.reserve(static_cast<std::size_t>(n));
        for (lua_Integer i = 1; i <= n; ++i) {
            lua_rawgeti(L, index, i);
            list.push_back(ItemToValue(state, L, -1, path));
            lua_pop(L, 1);
        }
        result = Engine::Value(std::move(list));
    }
    // Takes this table off the path so that a sibling may use it again. A throw skips this, which
    // does no harm because the path belongs to a single ToValue call.
    --path.depth;
    return result;
}

}  // namespace

Handle* ToHandle(lua_State* L, int index) noexcept {
    // Light userdata have no length, so the size test also rules them out.
    auto* h = static_cast<Handle*>(lua_touserdata(L, index));
    // The size is compared before the marker is read, so a smaller foreign userdata is not read
    // past its end.
    if (!h || lua_rawlen(L, index) != sizeof(Handle)) return nullptr;
    return h->magic == kHandleMagic ? h : nullptr;
}

// For error messages. A handle reports its host type, and numbers are split into integer and
// number, which luaL_typename does not do.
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
            // Lua's number subtype decides the kind: 3 becomes an Int and 3.0 a Float.
            if (lua_isinteger(L, index)) return Engine::Value(static_cast<std::int64_t>(lua_tointeger(L, index)));
            return Engine::Value(static_cast<double>(lua_tonumber(L, index)));
        case LUA_TSTRING: {
            std::size_t len = 0;
            const char* s = lua_tolstring(L, index, &len);
            // Built with the length, so embedded zero bytes survive.
            return Engine::Value(std::string(s, len));
        }
        case LUA_TUSERDATA:
            if (const Handle* h = ToHandle(L, index)) {
                // A closed handle reads as nil, in line with what IsNull reports for it.
                if (h->closed) return Engine::Value();
                return h->value;
            }
            throw Engine::ReflectionError("a " + LuaTypeName(L, index) + " userdata cannot be passed to the host");
        case LUA_TTABLE: {
            TablePath path;
            return TableToValue(state, L, index, path);
        }
        case LUA_TFUNCTION: return MakeScriptFunction(state, L, index);
        // Coroutines and light userdata end here, the first as "a thread cannot be passed to the
        // host".
        default: throw Engine::ReflectionError(std::string("a ") + luaL_typename(L, index) + " cannot be passed to the host");
    }
}

// Leaves the new userdata on top of the stack. The returned pointer lies inside it, so it is valid
// only while Lua keeps that userdata alive.
Handle* NewHandle(State& state, lua_State* L, const Engine::TypeInfo& type, Engine::Value value) {
    auto* h = static_cast<Handle*>(lua_newuserdatauv(L, sizeof(Handle), 0));
    new (h) Handle();
    h->type = &type;
    h->value = std::move(value);
    // The metatable goes on last, so no metamethod can meet a Handle that is not yet constructed
    // and filled.
    PushMetatable(state, L, type);
    lua_setmetatable(L, -2);
    return h;
}

// Pushes one value: the cached userdata if there is one, otherwise a new one that is then cached.
// Scripts can therefore compare engine objects with ==. A null object, or one whose life token no
// longer points to an object, becomes nil.
void PushEngineObject(State& state, lua_State* L, Engine::Object* object) {
    if (!object || !object->LifeToken() || !object->LifeToken()->object) {
        lua_pushnil(L);
        return;
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.objectsRef);
    lua_rawgetp(L, -1, object);
    // The address alone does not prove identity, since a new object can occupy the address of a
    // freed one whose handle is still cached. The handle must still resolve to this object, or it
    // is replaced below.
    if (const Handle* h = ToHandle(L, -1); h && h->value.ObjectOrNull() == object) {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    const Engine::TypeInfo* type = Engine::NearestType(*object);
    // Falls back to the base type when no nearer registered type is found.
    if (!type) type = Engine::Registry::Instance().Find<Engine::Object>();
    if (!type) {
        // Takes the cache table off the stack before throwing, so the caller's stack is as it was.
        lua_pop(L, 1);
        throw Engine::ReflectionError("engine objects are not registered");
    }
    NewHandle(state, L, *type, Engine::Value(object));
    lua_pushvalue(L, -1);
    // The copy is consumed by the cache, now at -3, and the original stays as the result once the
    // cache table is removed.
    lua_rawsetp(L, -3, object);
    lua_remove(L, -2);
}

// Pushes exactly one Lua value for each kind and returns 1, which a C function can use directly as
// its result count.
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
            // Nested lists and maps take a few slots per level.
            if (!lua_checkstack(L, 3)) throw Engine::ReflectionError("value nested too deeply to pass to a script");
            // The size is only a preallocation hint. A nil item still uses up its index, so later
            // items keep their position, but the table then has a hole and its length may come out
            // shorter.
            lua_createtable(L, static_cast<int>(list.size()), 0);
            lua_Integer i = 1;
            for (const Engine::Value& item : list) {
                PushValue(state, L, item);
                lua_rawseti(L, -2, i++);
            }
            break;
        }
        case Engine::ValueKind::Function: PushHostFunction(state, L, value.AsFunction()); break;
        case Engine::ValueKind::Map: {
            const Engine::Value::Map& map = value.AsMap();
            // Three slots cover the table, the key and the item at this level. Deeper levels ask
            // for their own.
            if (!lua_checkstack(L, 3)) throw Engine::ReflectionError("value nested too deeply to pass to a script");
            lua_createtable(L, 0, static_cast<int>(map.size()));
            for (const auto& [key, item] : map) {
                lua_pushlstring(L, key.data(), key.size());
                PushValue(state, L, item);
                lua_rawset(L, -3);  // a nil item (a freed object) leaves the key out
            }
            break;
        }
    }
    return 1;
}

}  // namespace Orvane::Bind::detail

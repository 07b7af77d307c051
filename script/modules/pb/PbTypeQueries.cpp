// Introspection and per-type settings of the pb module: pb.type(s), pb.field(s), pb.enum,
// pb.defaults, pb.hook and pb.encode_hook.
#include "script/modules/pb/PbCodec.h"
#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

namespace {

void PushString(lua_State* L, const std::string& s) { lua_pushlstring(L, s.data(), s.size()); }

// Gives null for an undefined name, so the query functions can return no values instead of
// raising. A name argument that is neither a string nor a number still raises.
const Type* FindType(lua_State* L, const State* state, int idx) {
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, idx, &len);
    return state->db->FindDefined(std::string_view(name, len));
}

// Unlike FindType, this raises for an unknown type, so callers may use the result unchecked. The
// pointer is mutable because HookCommon writes flags on the type.
Type* CheckTypeForSetting(lua_State* L, const State* state, int idx) {
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, idx, &len);
    Type* t = state->db->FindDefined(std::string_view(name, len));
    if (t == nullptr) luaL_argerror(L, idx, "type not found");
    return t;
}

// The full name must stay first: pb.types() feeds the first result back to NextType as its control
// value.
int PushTypeInfo(lua_State* L, const Type* t) {
    PushString(L, t->name);
    const std::string_view base = t->Basename();
    lua_pushlstring(L, base.data(), base.size());
    lua_pushstring(L, t->KindName());
    return 3;
}

// name, number, typename, default, label [, oneof name, oneof index]
int PushFieldInfo(lua_State* L, const Type* owner, const Field* f) {
    PushString(L, f->name);
    lua_pushinteger(L, f->number);
    // A field that refers to another type reports that type's full name; the rest report the name
    // of their kind.
    if (f->type != nullptr)
        PushString(L, f->type->name);
    else
        lua_pushstring(L, FieldTypeName(f->kind));
    if (f->hasDefault)
        PushString(L, f->defaultValue);
    else
        lua_pushnil(L);
    // Packed is looked at only for repeated fields, so a non-repeated field reads "optional"
    // whatever its packed flag says.
    lua_pushstring(L, !f->repeated ? "optional" : f->packed ? "packed" : "repeated");
    // Field::oneof counts from 1, with 0 for none: a value of 2 reads oneofs[1]. An index past the
    // owner's list is treated as none, which also keeps the lookup below in range.
    if (f->oneof == 0 || static_cast<std::size_t>(f->oneof) > owner->oneofs.size()) return 5;
    PushString(L, owner->oneofs[static_cast<std::size_t>(f->oneof) - 1]);
    lua_pushinteger(L, f->oneof);
    return 7;
}

// pb.type(name) -> name, basename, kind | nothing
int TypeFn(lua_State* L) {
    lua_settop(L, 1);
    State* state = PushCurrentState(L);
    const Type* t = FindType(L, state, 1);
    return t != nullptr ? PushTypeInfo(L, t) : 0;
}

// Iterator of pb.types(): the control value is the previous full name.
int NextType(lua_State* L) {
    lua_settop(L, 2);
    State* state = PushCurrentState(L);
    std::size_t len = 0;
    // The first call of a loop passes nil, which becomes an empty previous name.
    const char* previous = lua_isnoneornil(L, 2) ? "" : luaL_checklstring(L, 2, &len);
    const Type* t = state->db->NextDefined(std::string_view(previous, len));
    return t != nullptr ? PushTypeInfo(L, t) : 0;
}

// The iterator captures nothing: NextType fetches the current state at each step, so a loop
// follows a state installed while it runs.
int Types(lua_State* L) {
    lua_pushcfunction(L, NextType);
    lua_pushnil(L);
    lua_pushnil(L);
    return 3;
}

// pb.field(type, name|number)
int FieldFn(lua_State* L) {
    lua_settop(L, 2);
    State* state = PushCurrentState(L);
    const Type* t = FindType(L, state, 1);
    if (t == nullptr) return 0;
    if (t->kind == Type::Kind::Enum) {  // an enum's "fields" are its values
        const EnumValue* v = nullptr;
        // Tests the actual Lua type, so a numeric string such as "1" is looked up as a name, not
        // as a number.
        if (lua_type(L, 2) == LUA_TNUMBER) {
            const std::string* name = t->ValueName(static_cast<std::int32_t>(luaL_checkinteger(L, 2)));
            v = name != nullptr ? t->FindValue(*name) : nullptr;
        } else {
            std::size_t len = 0;
            const char* name = luaL_checklstring(L, 2, &len);
            v = t->FindValue(std::string_view(name, len));
        }
        if (v == nullptr) return 0;
        PushString(L, v->name);
        lua_pushinteger(L, v->number);
        return 2;
    }
    const Field* f = nullptr;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const lua_Integer n = luaL_checkinteger(L, 2);
        // The sign check comes before the cast, since -1 would otherwise become 2^64 - 1 as an
        // unsigned field number.
        f = n > 0 ? t->FindField(static_cast<std::uint64_t>(n)) : nullptr;
    } else {
        std::size_t len = 0;
        const char* name = luaL_checklstring(L, 2, &len);
        f = t->FindField(std::string_view(name, len));
    }
    return f != nullptr ? PushFieldInfo(L, t, f) : 0;
}

// Iterator of pb.fields(type): upvalue 1 = type name, 2 = next index (0-based).
int NextField(lua_State* L) {
    State* state = PushCurrentState(L);
    std::size_t len = 0;
    const char* name = lua_tolstring(L, lua_upvalueindex(1), &len);
    // The type is found again by name at each step, so no Type pointer is held between calls. If
    // the name is no longer defined, the loop ends.
    const Type* t = state->db->FindDefined(std::string_view(name, len));
    const auto index = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(2)));
    // The position lives in the upvalue, not in the loop's control value. The first call reads 0
    // and stores 1, so the second call reads entry 1.
    lua_pushinteger(L, static_cast<lua_Integer>(index) + 1);
    lua_replace(L, lua_upvalueindex(2));
    if (t == nullptr) return 0;
    if (t->kind == Type::Kind::Enum) {
        if (index >= t->Values().size()) return 0;
        PushString(L, t->Values()[index].name);
        lua_pushinteger(L, t->Values()[index].number);
        return 2;
    }
    if (index >= t->Fields().size()) return 0;
    return PushFieldInfo(L, t, t->Fields()[index].get());
}

// Each call makes a closure with its own index, so nested loops over one type don't disturb each
// other. An unknown type yields no iterator at all.
int Fields(lua_State* L) {
    lua_settop(L, 1);
    State* state = PushCurrentState(L);
    const Type* t = FindType(L, state, 1);
    if (t == nullptr) return 0;
    PushString(L, t->name);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, NextField, 2);
    return 1;
}

// pb.enum(type, name) -> number; pb.enum(type, number) -> name
int EnumFn(lua_State* L) {
    lua_settop(L, 2);
    State* state = PushCurrentState(L);
    const Type* t = FindType(L, state, 1);
    // A message type is answered like an unknown name: no results and no error.
    if (t == nullptr || t->kind != Type::Kind::Enum) return 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
        const std::string* name = t->ValueName(static_cast<std::int32_t>(luaL_checkinteger(L, 2)));
        if (name == nullptr) return 0;
        PushString(L, *name);
        return 1;
    }
    std::size_t len = 0;
    const char* name = luaL_checklstring(L, 2, &len);
    const EnumValue* v = t->FindValue(std::string_view(name, len));
    if (v == nullptr) return 0;
    lua_pushinteger(L, v->number);
    return 1;
}

// pb.defaults(type [, table|nil]) -> the table in effect (before the change when setting).
// "*map" and "*array" name the metatables of decoded maps and arrays.
int Defaults(lua_State* L) {
    // Must be read before lua_settop pads the stack to two: pb.defaults(t) only queries, while
    // pb.defaults(t, nil) removes the setting.
    const bool setting = lua_gettop(L) >= 2;
    if (setting && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    State* state = PushCurrentState(L);  // 3
    PushSlot(L, 3, kUserDefaults);       // 4
    const char* name = luaL_checkstring(L, 1);
    // These two names are handled before the type lookup, which would raise for a name that is not
    // a defined type.
    if (std::string_view(name) == "*map" || std::string_view(name) == "*array") {
        // The old value is pushed before the write. lua_setfield pops only the new value, so the
        // old one is on top again for the return.
        lua_getfield(L, 4, name);
        if (setting) {
            lua_pushvalue(L, 2);
            lua_setfield(L, 4, name);
        }
        return 1;
    }
    const Type* t = CheckTypeForSetting(L, state, 1);
    Codec c;
    OpenCodec(L, c, state, 3, CodecUse::Decode);
    // Runs before the new table is stored, so the result is the table that was in effect until
    // now.
    PushDefaults(c, t);
    if (setting) {
        lua_pushvalue(L, 2);
        // The key is the Type's address, and storing nil removes the entry.
        lua_rawsetp(L, 4, t);
        ResetDefaultCaches(L, 3);  // metatables made from the old table
    }
    return 1;
}

// Shared by both hook setters; `slot` picks the table holding the function and `decode` picks the
// matching flag on the type, so the two must agree.
int HookCommon(lua_State* L, Slot slot, bool decode) {
    const bool setting = lua_gettop(L) >= 2;
    if (setting && !lua_isnil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    State* state = PushCurrentState(L);  // 3
    Type* t = CheckTypeForSetting(L, state, 1);
    PushSlot(L, 3, slot);                // 4
    lua_rawgetp(L, 4, t);                // 5: the previous hook
    // The table entry and the type's flag change together, so the flag tells whether a hook is
    // stored. Passing nil clears both.
    if (setting) {
        lua_pushvalue(L, 2);
        lua_rawsetp(L, 4, t);
        (decode ? t->hasDecodeHook : t->hasEncodeHook) = !lua_isnil(L, 2);
    }
    return 1;
}

// pb.hook(type [, fn|nil]) / pb.encode_hook(type [, fn|nil]) -> the hook before the call
int Hook(lua_State* L) { return HookCommon(L, kDecodeHooks, true); }
int EncodeHook(lua_State* L) { return HookCommon(L, kEncodeHooks, false); }

}  // namespace

// Expects the module table on top of the stack and leaves it there.
void AddIntrospectionFunctions(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"type", TypeFn},         {"types", Types},   {"field", FieldFn}, {"fields", Fields},
        {"enum", EnumFn},         {"defaults", Defaults}, {"hook", Hook}, {"encode_hook", EncodeHook},
        {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}

}  // namespace Orvane::Pb

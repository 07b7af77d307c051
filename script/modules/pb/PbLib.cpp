// luaopen_pb and the loading, clearing, option and state functions of the pb module.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/modules/pb/LuaPb.h"
#include "script/modules/pb/PbBuffer.h"
#include "script/modules/pb/PbDescriptors.h"
#include "script/modules/pb/PbFile.h"
#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbSlice.h"
#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

namespace {

// Turns the 0-based r.pos into a Lua position, so 0 is reported as 1. It leaves two values, which
// is why its callers return 2.
void PushLoadResult(lua_State* L, LoadResult r) {
    lua_pushboolean(L, r.ok);
    lua_pushinteger(L, static_cast<lua_Integer>(r.pos) + 1);
}

// pb.load(bytes) -> true|false, pos
int Load(lua_State* L) {
    std::size_t len = 0;
    const char* bytes = PushBytesArg(L, 1, &len);
    // Pushed after the bytes, so the value that keeps them alive stays on the stack during the
    // load, and index -1 below is the state.
    State* state = PushCurrentState(L);
    CheckNotBusy(L, state);
    const LoadResult r = LoadDescriptorSet(*state->db, std::string_view(bytes, len));
    // Cached default tables reflect the types as they stood before the load, so a successful one
    // drops them.
    if (r.ok) ResetDefaultCaches(L, -1);
    PushLoadResult(L, r);
    return 2;
}

// pb.loadfile(path) -> as load | nil, "<path>: <reason>"
int LoadFile(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    if (!PushFileContents(L, path)) {  // pushes nil, message
        return 2;
    }
    std::size_t len = 0;
    const char* bytes = lua_tolstring(L, -1, &len);
    State* state = PushCurrentState(L);
    CheckNotBusy(L, state);
    const LoadResult r = LoadDescriptorSet(*state->db, std::string_view(bytes, len));
    if (r.ok) ResetDefaultCaches(L, -1);
    PushLoadResult(L, r);
    return 2;
}

// pb.loadproto(text [, name]) -> true | false, message
int LoadProto(lua_State* L) {
    std::size_t len = 0;
    const char* text = luaL_checklstring(L, 1, &len);
    std::size_t nameLen = 0;
    const char* name = luaL_optlstring(L, 2, "input.proto", &nameLen);
    State* state = PushCurrentState(L);
    CheckNotBusy(L, state);
    // LoadProtoText fills this fixed array with at most 1023 characters and a terminator;
    // lua_pushstring copies it into Lua before the function returns.
    char message[1024] = {};
    const bool ok = LoadProtoText(*state->db, std::string_view(text, len), std::string_view(name, nameLen), message,
                                  sizeof message);
    if (ok) ResetDefaultCaches(L, -1);
    lua_pushboolean(L, ok);
    if (ok) return 1;
    lua_pushstring(L, message);
    return 2;
}

// The slot tables are keyed by the address of the Type, so storing nil under t removes its entry
// from each of the three. Cached default tables are not among them; Clear resets those separately.
void ForgetType(lua_State* L, int stateIdx, const Type* t) {
    for (Slot slot : {kDecodeHooks, kEncodeHooks, kUserDefaults}) {
        PushSlot(L, stateIdx, slot);
        lua_pushnil(L);
        lua_rawsetp(L, -2, t);
        lua_pop(L, 1);
    }
}

// pb.clear() / pb.clear(type) / pb.clear(type, field)
int Clear(lua_State* L) {
    lua_settop(L, 2);
    State* state = PushCurrentState(L);
    const int stateIdx = lua_gettop(L);
    CheckNotBusy(L, state);
    if (lua_isnoneornil(L, 1)) {
        state->db->Clear();
        for (Slot slot : {kDecodeHooks, kEncodeHooks, kUserDefaults, kFieldNames}) ResetSlot(L, stateIdx, slot);
        ResetDefaultCaches(L, stateIdx);
        return 0;
    }
    Type* t = state->db->Find(luaL_checkstring(L, 1));
    if (t == nullptr) return 0;
    if (lua_isnoneornil(L, 2)) {
        t->Reset();
        t->hasDecodeHook = t->hasEncodeHook = false;
        ForgetType(L, stateIdx, t);
    } else if (lua_type(L, 2) == LUA_TNUMBER) {
        t->RemoveField(static_cast<std::int32_t>(luaL_checkinteger(L, 2)));
    } else {
        std::size_t len = 0;
        const char* field = luaL_checklstring(L, 2, &len);
        t->RemoveField(std::string_view(field, len));
    }
    ResetDefaultCaches(L, stateIdx);
    return 0;
}

// pb.option(name)
int Option(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    State* state = PushCurrentState(L);
    Options& o = state->options;
    // Kept to see whether this call changed the enum or int64 form; choosing the form already in
    // use leaves the cached defaults alone.
    const Options before = o;
    const auto is = [&](const char* candidate) { return std::strcmp(name, candidate) == 0; };
    if (is("enum_as_name")) o.enumMode = EnumMode::Name;
    else if (is("enum_as_value")) o.enumMode = EnumMode::Value;
    else if (is("int64_as_number")) o.int64Mode = Int64Mode::Number;
    else if (is("int64_as_string")) o.int64Mode = Int64Mode::String;
    else if (is("int64_as_hexstring")) o.int64Mode = Int64Mode::HexString;
    else if (is("auto_default_values")) o.defaults = DefaultMode::Auto;
    else if (is("use_default_values")) o.defaults = DefaultMode::Copy;
    else if (is("use_default_metatable")) o.defaults = DefaultMode::Metatable;
    else if (is("no_default_values")) o.defaults = DefaultMode::None;
    else if (is("decode_default_array")) o.decodeDefaultArray = true;
    else if (is("no_decode_default_array")) o.decodeDefaultArray = false;
    else if (is("decode_default_message")) o.decodeDefaultMessage = true;
    else if (is("no_decode_default_message")) o.decodeDefaultMessage = false;
    else if (is("encode_default_values")) o.encodeDefaultValues = true;
    else if (is("no_encode_default_values")) o.encodeDefaultValues = false;
    else if (is("encode_order")) o.encodeOrder = true;
    else if (is("no_encode_order")) o.encodeOrder = false;
    else if (is("enable_hooks")) o.hooks = true;
    else if (is("disable_hooks")) o.hooks = false;
    else if (is("enable_enchooks")) o.encodeHooks = true;
    else if (is("disable_enchooks")) o.encodeHooks = false;
    else return luaL_error(L, "invalid option '%s'", name);
    // Defaults tables hold enum names or numbers and 64-bit values in the chosen form.
    if (o.enumMode != before.enumMode || o.int64Mode != before.int64Mode) ResetDefaultCaches(L, -1);
    return 0;
}

// pb.state() -> current; pb.state(s|nil) -> previous (nil when there was none)
int StateFn(lua_State* L) {
    // The argument count tells pb.state() from pb.state(nil): the first only asks for the current
    // state, the second installs nil.
    if (lua_gettop(L) == 0) {
        PushCurrentState(L);
        return 1;
    }
    if (!lua_isnil(L, 1)) CheckState(L, 1);
    // Must run before InstallState, or the new state would be returned as the previous one.
    PushCurrentStateOrNil(L);
    InstallState(L, 1);
    return 1;
}

}  // namespace

void AddLoadFunctions(lua_State* L) {
    static const luaL_Reg functions[] = {
        {"load", Load}, {"loadfile", LoadFile}, {"loadproto", LoadProto}, {"clear", Clear},
        {"option", Option}, {"state", StateFn}, {nullptr, nullptr},
    };
    luaL_setfuncs(L, functions, 0);
}

}  // namespace Orvane::Pb

extern "C" int luaopen_pb(lua_State* L) {
    using namespace Orvane::Pb;
    RegisterStateType(L);
    RegisterBufferType(L);
    RegisterSliceType(L);
    // This table has to be on top of the stack for the calls below, because luaL_setfuncs fills
    // the table it finds there.
    lua_newtable(L);
    AddLoadFunctions(L);
    AddCodecFunctions(L);
    AddIntrospectionFunctions(L);
    AddHelperFunctions(L);
    // Submodules for require("pb.slice") and the others, when the package library is open.
    const int top = lua_gettop(L);
    // lua_getglobal and lua_getfield push a value whatever its type, so one or two extra values
    // remain here; the lua_settop below drops them and brings the module table back to the top.
    if (lua_getglobal(L, "package") == LUA_TTABLE && lua_getfield(L, -1, "preload") == LUA_TTABLE) {
        const luaL_Reg submodules[] = {
            {"pb.slice", luaopen_pb_slice}, {"pb.buffer", luaopen_pb_buffer},
            {"pb.conv", luaopen_pb_conv}, {"pb.io", luaopen_pb_io},
        };
        for (const auto& m : submodules) {
            lua_pushcfunction(L, m.func);
            lua_setfield(L, -2, m.name);
        }
    }
    lua_settop(L, top);
    return 1;
}

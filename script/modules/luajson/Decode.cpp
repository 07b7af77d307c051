// json.decode and json.load.
#include <lua.hpp>

#include "script/modules/luajson/ModuleFunctions.h"
#include "script/modules/luajson/Reading.h"

namespace Orvane::LuaRapidJson {

namespace {

/// Pushes the decoded value, or nil and the message.
int PushResult(lua_State* L, Workspace& ws, const ReadStatus& status) {
    // Only malformed JSON ends in nil plus a message; a failed allocation or an unusable file is
    // raised by the callers before they get here.
    if (!status.Ok()) {
        lua_pushnil(L);
        PushReadMessage(L, status);
        return 2;
    }
    // The tape's strings live in ws.text, so push the values before the workspace is loaded with
    // anything else.
    PushTape(L, ws.tape, ws.text.data());
    return 1;
}

}  // namespace

int Decode(lua_State* L) {
    std::size_t length = 0;
    // luaL_checktype refuses a number, which lua_tolstring would otherwise convert in place and
    // accept as text.
    luaL_checktype(L, 1, LUA_TSTRING);
    const char* text = lua_tolstring(L, 1, &length);
    Workspace& ws = AcquireWorkspace(L);
    if (!LoadWorkspaceText(ws, text, length)) return RaiseOutOfMemory(L);
    const ReadStatus status = ReadWorkspaceText(ws, 0);
    return PushResult(L, ws, status);
}

int Load(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    Workspace& ws = AcquireWorkspace(L);
    std::size_t start = 0;
    switch (LoadWorkspaceFile(ws, path, start)) {
        case FileLoad::Ok: break;
        case FileLoad::OpenFailed: return luaL_error(L, "error while open file: %s", path);
        case FileLoad::ReadFailed: return luaL_error(L, "error while read file: %s", path);
        case FileLoad::OutOfMemory: return RaiseOutOfMemory(L);
    }
    // LoadWorkspaceFile has set start, the position in the loaded text where reading begins.
    const ReadStatus status = ReadWorkspaceText(ws, start);
    return PushResult(L, ws, status);
}

}  // namespace Orvane::LuaRapidJson

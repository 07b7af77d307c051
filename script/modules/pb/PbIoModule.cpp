// pb.io: binary file reading and writing for scripts that handle encoded messages.
//   io.read([path])        the whole file (standard input without a path) as a string,
//                          or nil, "<path>: <reason>"
//   io.write(...)          writes the strings to standard output; true or nil, reason
//   io.dump(path, ...)     writes the strings to the file (replacing it); true or nil, reason
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "script/modules/pb/LuaPb.h"
#include "script/modules/pb/PbFile.h"
#include "script/modules/pb/PbModule.h"

namespace Orvane::Pb {

namespace {

int Failure(lua_State* L, const char* what, int error) {
    lua_pushnil(L);
    lua_pushfstring(L, "%s: %s", what, std::strerror(error));
    return 2;
}

bool WriteArgs(lua_State* L, std::FILE* file, int first, int last) {
    for (int i = first; i <= last; ++i) {
        std::size_t len = 0;
        const char* p = PushBytesArg(L, i, &len);
        const bool ok = std::fwrite(p, 1, len, file) == len;
        lua_pop(L, 1);
        if (!ok) return false;
    }
    return true;
}

int Read(lua_State* L) {
    if (lua_isnoneornil(L, 1)) {
        if (!PushReadAll(L, stdin)) return Failure(L, "stdin", errno);
        return 1;
    }
    return PushFileContents(L, luaL_checkstring(L, 1)) ? 1 : 2;
}

int Write(lua_State* L) {
    const int top = lua_gettop(L);
    if (!WriteArgs(L, stdout, 1, top) || std::fflush(stdout) != 0) return Failure(L, "stdout", errno);
    lua_pushboolean(L, 1);
    return 1;
}

int Dump(lua_State* L) {
    const char* path = luaL_checkstring(L, 1);
    const int top = lua_gettop(L);
    for (int i = 2; i <= top; ++i) {  // check every argument before touching the file
        std::size_t len = 0;
        PushBytesArg(L, i, &len);
        lua_pop(L, 1);
    }
    std::FILE* file = PushOpenFile(L, path, "wb");
    if (file == nullptr) return Failure(L, path, errno);
    const int handle = lua_gettop(L);
    const bool written = WriteArgs(L, file, 2, top);
    const int error = errno;
    const bool closed = CloseFile(L, handle);
    if (!written || !closed) return Failure(L, path, written ? errno : error);
    lua_pushboolean(L, 1);
    return 1;
}

}  // namespace

}  // namespace Orvane::Pb

extern "C" int luaopen_pb_io(lua_State* L) {
    using namespace Orvane::Pb;
    const luaL_Reg functions[] = {{"read", Read}, {"write", Write}, {"dump", Dump}, {nullptr, nullptr}};
    luaL_newlib(L, functions);
    return 1;
}

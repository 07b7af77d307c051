#pragma once
// Binary file access for pb.loadfile and pb.io. The FILE handle lives in a userdata whose
// finalizer closes it, so a Lua error while reading never leaks it.
#include <lua.hpp>

#include <cstdio>

namespace Orvane::Pb {

/// Opens `path` with fopen `mode` and pushes its handle object; nullptr (and nothing
/// pushed) when it cannot be opened, with errno set.
std::FILE* PushOpenFile(lua_State* L, const char* path, const char* mode);
/// Closes the handle object at `idx` now; false when closing reported an error.
bool CloseFile(lua_State* L, int idx);
/// Pushes everything left in `file` as one string; false on a read error.
bool PushReadAll(lua_State* L, std::FILE* file);
/// Pushes the whole file as a string and returns true, or pushes nil and
/// "<path>: <reason>" and returns false.
bool PushFileContents(lua_State* L, const char* path);

}  // namespace Orvane::Pb

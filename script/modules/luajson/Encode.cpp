// json.encode and json.dump.
#include <lua.hpp>

#include "script/modules/luajson/CompactSink.h"
#include "script/modules/luajson/Encoder.h"
#include "script/modules/luajson/FileText.h"
#include "script/modules/luajson/ModuleFunctions.h"

namespace Orvane::LuaRapidJson {

namespace {

// A missing field reads as nil and so as false, while any value but nil and false counts as set,
// even 0. lua_getfield honours __index, so Lua code may run here, unlike during the encoding walk.
bool ReadFlag(lua_State* L, int table, const char* name) {
    lua_getfield(L, table, name);
    const bool set = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return set;
}

/// Generator for Document::Populate.
struct LuaValueGenerator {
    lua_State* L;
    int index;
    const EncodeOptions& options;
    Workspace& ws;
    // Carries the walk's error out past Populate, which sees only the bool returned below.
    EncodeStatus& status;

    bool operator()(JsonDocument& doc) {
        DocumentSink sink(doc);
        status = Encoder<DocumentSink>(L, options, ws, sink).Run(index);
        // Populate takes the finished root off the document's stack only on true; after a failed
        // walk that stack may hold half-built containers.
        return status.Ok();
    }
};

}  // namespace

EncodeOptions ReadEncodeOptions(lua_State* L, int arg) {
    EncodeOptions options;
    if (lua_isnoneornil(L, arg)) return options;
    luaL_checktype(L, arg, LUA_TTABLE);
    options.pretty = ReadFlag(L, arg, "pretty");
    options.sortKeys = ReadFlag(L, arg, "sort_keys");
    options.emptyTableAsArray = ReadFlag(L, arg, "empty_table_as_array");
    lua_getfield(L, arg, "max_depth");
    // nil and false keep the default of 128. 0 is true in Lua, so it is taken as a limit: scalars
    // still encode, but the first table fails as too deep.
    if (lua_toboolean(L, -1)) {
        int isInteger = 0;
        // Accepts whatever Lua converts to an integer: 16, 16.0 and "16" all give 16, while 1.5
        // clears isInteger and raises.
        options.maxDepth = lua_tointegerx(L, -1, &isInteger);
        if (!isInteger || options.maxDepth < 0) luaL_argerror(L, arg, "max_depth must be a non-negative integer");
    }
    lua_pop(L, 1);
    return options;
}

EncodeStatus EncodeToText(lua_State* L, int index, const EncodeOptions& options, Workspace& ws) noexcept {
    EncodeStatus status;
    ws.out.Clear();
    if (options.pretty) {
        // The writer is kept in the workspace between calls, so its nesting state must start
        // afresh for each text.
        ws.prettyWriter.Reset(ws.out);
        WriterSink<PrettyTextWriter> sink(ws.prettyWriter);
        status = Encoder<WriterSink<PrettyTextWriter>>(L, options, ws, sink).Run(index);
    } else {
        CompactSink sink(ws.out);
        status = Encoder<CompactSink>(L, options, ws, sink).Run(index);
    }
    if (!status.Ok()) return status;
    try {
        // The pointer refers to ws.out's own memory, so it must be used before the buffer is
        // written again.
        status.text = ws.out.GetString();  // appends the terminating NUL, which may allocate
        status.size = ws.out.GetSize();
    } catch (const std::bad_alloc&) {
        status.error = EncodeError::OutOfMemory;
    }
    return status;
}

EncodeStatus EncodeToDocument(lua_State* L, int index, const EncodeOptions& options, Workspace& ws,
                              JsonDocument& doc) noexcept {
    EncodeStatus status;
    try {
        JsonDocument built;
        LuaValueGenerator generator{L, index, options, ws, status};
        built.Populate(generator);
        // Swap exchanges allocators along with values, so the new tree keeps the memory it lives
        // in and the old one is freed with `built`.
        if (status.Ok()) doc.Swap(built);
    } catch (const std::bad_alloc&) {
        status.error = EncodeError::OutOfMemory;
    }
    return status;
}

int RaiseEncodeError(lua_State* L, const EncodeStatus& status) {
    switch (status.error) {
        case EncodeError::UnsupportedType:
            return luaL_error(L, "unsupported value type : %s", lua_typename(L, status.type));
        case EncodeError::TooDeep: return luaL_error(L, "nesting deeper than max_depth (%I)", status.maxDepth);
        case EncodeError::NotFinite: return luaL_error(L, "NaN or Inf cannot be encoded as JSON");
        case EncodeError::StringTooLong: return luaL_error(L, "string too long to encode");
        case EncodeError::StackOverflow: return luaL_error(L, "stack overflow while encoding");
        case EncodeError::OutOfMemory:
        case EncodeError::None: break;
    }
    return RaiseOutOfMemory(L);
}

int Encode(lua_State* L) {
    const EncodeOptions options = ReadEncodeOptions(L, 2);
    // The options are already copied out, so their table can go. A call without arguments gets nil
    // in slot 1 and returns "null".
    lua_settop(L, 1);
    Workspace& ws = AcquireWorkspace(L);
    const EncodeStatus status = EncodeToText(L, 1, options, ws);
    if (!status.Ok()) return RaiseEncodeError(L, status);
    lua_pushlstring(L, status.text, status.size);
    return 1;
}

int Dump(lua_State* L) {
    const char* path = luaL_checkstring(L, 2);
    const EncodeOptions options = ReadEncodeOptions(L, 3);
    // Keeps the path string on the stack, which keeps `path` valid through the write and the error
    // messages.
    lua_settop(L, 2);
    Workspace& ws = AcquireWorkspace(L);
    const EncodeStatus status = EncodeToText(L, 1, options, ws);
    if (!status.Ok()) return RaiseEncodeError(L, status);
    // The file is touched only once the whole text exists, so a value that cannot be encoded
    // leaves an existing file as it was.
    switch (WriteFileFrom(path, status.text, status.size)) {
        case FileResult::Ok: break;
        case FileResult::OpenFailed: return luaL_error(L, "error while open file: %s", path);
        case FileResult::IoFailed: return luaL_error(L, "error while write file: %s", path);
    }
    lua_pushboolean(L, 1);
    return 1;
}

}  // namespace Orvane::LuaRapidJson

// json.Document: a parsed JSON document addressed by JSON pointers.
//
//   local doc = json.Document([value])   -- nil: null; a string: JSON text (raises when invalid);
//                                        -- a Document: a copy; anything else: as encode reads it
//   doc:parse(text) / doc:parseFile(path) -> true, or nil and a message (content kept on failure)
//   doc:get(pointer [, default])          -> the value (as decode gives it), or default when absent
//   doc:set(pointer, value)               -- creates missing parents, replaces what is in the way
//   doc:stringify([options]) / doc:save(path [, options])   -- options.pretty
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <new>

#include "script/modules/luajson/Boxes.h"
#include "script/modules/luajson/DocumentText.h"
#include "script/modules/luajson/Encoder.h"
#include "script/modules/luajson/FileText.h"
#include "script/modules/luajson/ModuleFunctions.h"
#include "script/modules/luajson/Reading.h"

namespace Orvane::LuaRapidJson {

namespace {

/// Default nesting of a Lua value stored with set() (as encode), reduced so that the pointer's
/// depth plus the value's stays within kMaxReadDepth.
constexpr lua_Integer kSetValueDepth = 128;

// Found also means success for SetAt. Absent comes only from RecordAt and TooDeep only from SetAt.
enum class PointerStatus { Found, Absent, Invalid, TooDeep, OutOfMemory };

struct PointerResult {
    // Invalid is the starting value, so the early return for a malformed pointer sets nothing. A
    // failed conversion in SetAt leaves it in place too, with the real cause in encode.
    PointerStatus status = PointerStatus::Invalid;
    EncodeStatus encode;  // set(): converting the value
};

DocumentBox& CheckDocument(lua_State* L, int arg = 1) { return CheckBox<DocumentBox>(L, arg, kDocumentMeta); }

// --- inner functions (C++ work; nothing here raises a Lua error) ---

// RapidJSON 1.1.0 looks a member up by a token's text up to its first NUL but adds it with the
// whole text, so a pointer with a NUL in a token (also "%00" in the fragment form) would set
// what it cannot get again, adding the member anew each time: it is refused as invalid.
bool Usable(const JsonPointer& p) noexcept {
    if (!p.IsValid()) return false;
    for (std::size_t i = 0; i < p.GetTokenCount(); ++i) {
        const auto& token = p.GetTokens()[i];
        if (std::memchr(token.name, '\0', token.length) != nullptr) return false;
    }
    return true;
}

PointerResult RecordAt(const JsonDocument& doc, const char* pointer, std::size_t length, Workspace& ws) noexcept {
    PointerResult result;
    try {
        const JsonPointer p(pointer, length);
        if (!Usable(p)) return result;
        const JsonValue* value = p.Get(doc);
        if (!value) {
            result.status = PointerStatus::Absent;
            return result;
        }
        result.status = RecordValue(*value, ws) ? PointerStatus::Found : PointerStatus::OutOfMemory;
    } catch (const std::bad_alloc&) {
        result.status = PointerStatus::OutOfMemory;
    }
    return result;
}

// Setting "/list/N" past an array's end pads it with nulls up to N (RapidJSON Pointer::Set), so
// a large index could ask for gigabytes: more padding than this is refused as out of memory.
constexpr std::size_t kMaxPadding = std::size_t{1} << 20;

/// Whether setting through `p` in `doc` stays within kMaxPadding nulls for every array it
/// extends or creates (the walk follows what exists; past that, everything is created).
bool PaddingWithinBounds(const JsonDocument& doc, const JsonPointer& p) noexcept {
    const JsonValue* v = &doc;
    for (std::size_t i = 0; i < p.GetTokenCount(); ++i) {
        const auto& token = p.GetTokens()[i];
        const bool index = token.index != rapidjson::kPointerInvalidIndex;
        if (v != nullptr && v->IsObject()) {
            // A JsonValue key, not a bare string: RapidJSON would stop the name at a NUL.
            const auto m = v->FindMember(JsonValue(rapidjson::StringRef(token.name, token.length)));
            v = m == v->MemberEnd() ? nullptr : &m->value;
            continue;
        }
        const std::size_t size = v != nullptr && v->IsArray() ? v->Size() : 0;
        if (index && token.index > size && token.index - size > kMaxPadding) return false;
        v = v != nullptr && v->IsArray() && index && token.index < size ? &(*v)[static_cast<rapidjson::SizeType>(token.index)]
                                                                         : nullptr;
    }
    return true;
}

PointerResult SetAt(lua_State* L, JsonDocument& doc, const char* pointer, std::size_t length, int valueIndex,
                    Workspace& ws) noexcept {
    PointerResult result;
    try {
        const JsonPointer p(pointer, length);
        if (!Usable(p)) return result;
        if (!PaddingWithinBounds(doc, p)) {
            result.status = PointerStatus::OutOfMemory;
            return result;
        }
        const auto tokens = static_cast<lua_Integer>(p.GetTokenCount());
        if (tokens >= static_cast<lua_Integer>(kMaxReadDepth)) {
            result.status = PointerStatus::TooDeep;
            return result;
        }
        EncodeOptions options;
        options.maxDepth = std::min(kSetValueDepth, static_cast<lua_Integer>(kMaxReadDepth) - tokens);
        JsonDocument value;
        result.encode = EncodeToDocument(L, valueIndex, options, ws, value);
        if (!result.encode.Ok()) return result;
        p.Set(doc, static_cast<const JsonValue&>(value));  // copied into doc's allocator
        result.status = PointerStatus::Found;
    } catch (const std::bad_alloc&) {
        result.status = PointerStatus::OutOfMemory;
    }
    return result;
}

bool CopyDocument(const JsonDocument& from, JsonDocument& to) noexcept {
    try {
        // The copy is deep and uses the target's own allocator, so the two documents can later be
        // changed or collected independently.
        to.CopyFrom(from, to.GetAllocator());
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// --- Lua side ---

bool ReadPretty(lua_State* L, int arg) {
    if (lua_isnoneornil(L, arg)) return false;
    luaL_checktype(L, arg, LUA_TTABLE);
    // lua_getfield honours __index, so this can run Lua code or raise. The callers therefore read
    // the options before they acquire a workspace.
    lua_getfield(L, arg, "pretty");
    const bool pretty = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return pretty;
}

int RaisePointerError(lua_State* L, const PointerResult& result, const char* pointer) {
    // Encode errors are tested first because status still says Invalid after one, and a valid
    // pointer would be blamed. Absent must be handled by the caller: it would fall into the
    // default case and be raised as out of memory.
    if (!result.encode.Ok()) return RaiseEncodeError(L, result.encode);
    switch (result.status) {
        case PointerStatus::Invalid: return luaL_error(L, "invalid JSON pointer: %s", pointer);
        case PointerStatus::TooDeep: return luaL_error(L, "JSON pointer nested too deeply: %s", pointer);
        default: return RaiseOutOfMemory(L);
    }
}

int DocParse(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    // Numbers are refused, as in json.decode, instead of being converted to text.
    luaL_checktype(L, 2, LUA_TSTRING);
    std::size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    Workspace& ws = AcquireWorkspace(L);
    if (!LoadWorkspaceText(ws, text, length)) return RaiseOutOfMemory(L);
    const ReadStatus status = ReadWorkspaceDocument(ws, 0, box.doc);
    if (!status.Ok()) {
        lua_pushnil(L);
        PushReadMessage(L, status);
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

int DocParseFile(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    const char* path = luaL_checkstring(L, 2);
    Workspace& ws = AcquireWorkspace(L);
    std::size_t start = 0;
    // Open and read failures are returned as nil and a message here, like parse errors, whereas
    // json.load raises them. Only running out of memory raises.
    switch (LoadWorkspaceFile(ws, path, start)) {
        case FileLoad::Ok: break;
        case FileLoad::OpenFailed:
            lua_pushnil(L);
            lua_pushfstring(L, "error while open file: %s", path);
            return 2;
        case FileLoad::ReadFailed:
            lua_pushnil(L);
            lua_pushfstring(L, "error while read file: %s", path);
            return 2;
        case FileLoad::OutOfMemory: return RaiseOutOfMemory(L);
    }
    const ReadStatus status = ReadWorkspaceDocument(ws, start, box.doc);
    if (!status.Ok()) {
        lua_pushnil(L);
        PushReadMessage(L, status);
        return 2;
    }
    lua_pushboolean(L, 1);
    return 1;
}

int DocGet(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    std::size_t length = 0;
    const char* pointer = luaL_checklstring(L, 2, &length);
    // After this, index 3 always exists: it holds the default, or nil when none was passed, and
    // extra arguments are gone.
    lua_settop(L, 3);
    Workspace& ws = AcquireWorkspace(L);
    const PointerResult result = RecordAt(box.doc, pointer, length, ws);
    switch (result.status) {
        case PointerStatus::Found: PushTape(L, ws.tape, ws.text.data()); return 1;
        case PointerStatus::Absent: lua_pushvalue(L, 3); return 1;
        default: return RaisePointerError(L, result, pointer);
    }
}

int DocSet(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    std::size_t length = 0;
    const char* pointer = luaL_checklstring(L, 2, &length);
    // A missing value becomes nil, so doc:set(pointer) stores a JSON null.
    lua_settop(L, 3);
    Workspace& ws = AcquireWorkspace(L);
    const PointerResult result = SetAt(L, box.doc, pointer, length, 3, ws);
    if (result.status != PointerStatus::Found) return RaisePointerError(L, result, pointer);
    return 0;
}

int DocStringify(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    const bool pretty = ReadPretty(L, 2);
    Workspace& ws = AcquireWorkspace(L);
    const TextStatus text = StringifyValue(box.doc, pretty, ws);
    if (!text.ok) return RaiseOutOfMemory(L);
    // The text still belongs to ws.out; Lua takes its own copy here, before the workspace is used
    // again.
    lua_pushlstring(L, text.text, text.size);
    return 1;
}

int DocSave(lua_State* L) {
    DocumentBox& box = CheckDocument(L);
    const char* path = luaL_checkstring(L, 2);
    const bool pretty = ReadPretty(L, 3);
    Workspace& ws = AcquireWorkspace(L);
    const TextStatus text = StringifyValue(box.doc, pretty, ws);
    if (!text.ok) return RaiseOutOfMemory(L);
    // The text is complete before the file is opened, so a failure to stringify leaves an existing
    // file untouched. File errors raise here, unlike in parseFile.
    switch (WriteFileFrom(path, text.text, text.size)) {
        case FileResult::Ok: break;
        case FileResult::OpenFailed: return luaL_error(L, "error while open file: %s", path);
        case FileResult::IoFailed: return luaL_error(L, "error while write file: %s", path);
    }
    lua_pushboolean(L, 1);
    return 1;
}

// Each function is registered with the module's upvalues. set() depends on them, because the
// encoder takes the __jsontype key from one.
const luaL_Reg kDocumentMethods[] = {
    {"parse", DocParse}, {"parseFile", DocParseFile}, {"get", DocGet},   {"set", DocSet},
    {"stringify", DocStringify}, {"save", DocSave},   {nullptr, nullptr},
};

}  // namespace

// Errors are raised from inside this function, so doc should belong to something that outlives the
// raise, such as the userdata NewDocument passes. A local JsonDocument could lose its destructor
// call.
void FillDocumentOrRaise(lua_State* L, int arg, JsonDocument& doc) {
    switch (lua_type(L, arg)) {
        case LUA_TNONE:
        // The document is left as it came; a default-constructed one already is JSON null.
        case LUA_TNIL: return;
        case LUA_TSTRING: {
            std::size_t length = 0;
            const char* text = lua_tolstring(L, arg, &length);
            Workspace& ws = AcquireWorkspace(L);
            if (!LoadWorkspaceText(ws, text, length)) RaiseOutOfMemory(L);
            const ReadStatus status = ReadWorkspaceDocument(ws, 0, doc);
            if (!status.Ok()) {
                PushReadMessage(L, status);
                // lua_error takes the message just pushed as the error value and does not return.
                lua_error(L);
            }
            return;
        }
        case LUA_TUSERDATA:
            // luaL_testudata gives null for a foreign userdata instead of raising. Such a value
            // goes on to the encoder, which rejects it as an unsupported type.
            if (auto* other = static_cast<DocumentBox*>(luaL_testudata(L, arg, kDocumentMeta))) {
                if (!CopyDocument(other->doc, doc)) RaiseOutOfMemory(L);
                return;
            }
            break;
        default: break;
    }
    Workspace& ws = AcquireWorkspace(L);
    const EncodeStatus status = EncodeToDocument(L, arg, EncodeOptions{}, ws, doc);
    if (!status.Ok()) RaiseEncodeError(L, status);
}

int NewDocument(lua_State* L) {
    // This fixes the layout: the argument, or nil, is at index 1 and the new userdata at index 2.
    lua_settop(L, 1);
    DocumentBox* box = PushBox<DocumentBox>(L, kDocumentMeta);
    FillDocumentOrRaise(L, 1, box->doc);
    // The fill may have left a workspace slot above the box, so the box is fetched by its index
    // and not assumed to be on top.
    lua_pushvalue(L, 2);
    return 1;
}

void RegisterDocumentTypes(lua_State* L, int first) {
    luaL_newmetatable(L, kDocumentMeta);
    lua_createtable(L, 0, 8);
    // The kUpvalueCount values starting at first are copied for luaL_setfuncs, which pops the
    // copies and gives them to every method. first must be an absolute index, because the stack
    // grows with each push: with first = 1, the copies come from 1, 2 and so on.
    for (int i = 0; i < kUpvalueCount; ++i) lua_pushvalue(L, first + i);
    luaL_setfuncs(L, kDocumentMethods, kUpvalueCount);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, DestroyBox<DocumentBox>);
    // Lua marks an object for finalization only if __gc is already in the metatable when it is
    // set, so registration has to come before the first PushBox. Otherwise the destructor would
    // not run.
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    // Schema boxes get a destructor here but no __index table, so this function gives them no
    // methods.
    luaL_newmetatable(L, kSchemaDocumentMeta);
    lua_pushcfunction(L, DestroyBox<SchemaBox>);
    lua_setfield(L, -2, "__gc");
    lua_pop(L, 1);

    RegisterValidatorType(L, first);
}

}  // namespace Orvane::LuaRapidJson

#pragma once
// Reading JSON text: strict RFC 8259 JSON (any value as the root; no comments, trailing commas
// or NaN), numbers read to the nearest double, nesting bounded by kMaxReadDepth, and nothing
// but whitespace after the root value (a NUL byte inside the text counts as trailing data).
#include <lua.hpp>

#include <cstddef>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/ModuleState.h"

#include <rapidjson/error/error.h>

namespace Orvane::LuaRapidJson {

struct ReadStatus {
    rapidjson::ParseErrorCode code = rapidjson::kParseErrorNone;
    std::size_t offset = 0;
    bool tooDeep = false;
    bool outOfMemory = false;
    bool Ok() const { return code == rapidjson::kParseErrorNone && !outOfMemory; }
};

/// Spare bytes kept after the text in ws.text for the reader's block-wise scanning.
constexpr std::size_t kReadPadding = 16;

/// Puts a copy of the text into ws.text; false when out of memory.
bool LoadWorkspaceText(Workspace& ws, const char* text, std::size_t length) noexcept;

enum class FileLoad { Ok, OpenFailed, ReadFailed, OutOfMemory };

/// Puts the file's bytes into ws.text; `start` is 3 when they begin with a UTF-8 BOM, else 0.
FileLoad LoadWorkspaceFile(Workspace& ws, const char* path, std::size_t& start) noexcept;

/// Parses ws.text (from `start`) in place into ws.tape; strings on the tape index ws.text.
/// Offsets in the status count from `start`.
ReadStatus ReadWorkspaceText(Workspace& ws, std::size_t start) noexcept;

/// Parses ws.text (from `start`) into `out`, which is left unchanged when the text is not valid.
ReadStatus ReadWorkspaceDocument(Workspace& ws, std::size_t start, JsonDocument& out) noexcept;

/// Pushes the "<message> (<offset>)" text of a failed read.
void PushReadMessage(lua_State* L, const ReadStatus& status);

}  // namespace Orvane::LuaRapidJson

#pragma once
// A RapidJSON value written as text with the module's number rules (the same text encode
// would write for the equivalent Lua value), and a RapidJSON value recorded as a tape.
#include <cstddef>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/ModuleState.h"

namespace Orvane::LuaRapidJson {

struct TextStatus {
    bool ok = false;
    const char* text = nullptr;
    std::size_t size = 0;
};

/// Writes `value` into ws.out (indented when `pretty`).
TextStatus StringifyValue(const JsonValue& value, bool pretty, Workspace& ws) noexcept;

/// Records `value` on ws.tape, its strings copied into ws.text (the tape's character buffer).
bool RecordValue(const JsonValue& value, Workspace& ws) noexcept;

}  // namespace Orvane::LuaRapidJson

#pragma once
// RapidJSON 1.1.0 recurses without end (and crashes) on a schema that reaches itself again for
// the same value: "$ref" chains that loop ({"$ref": "#"}) and allOf / anyOf / oneOf / not /
// schema dependencies that lead back to an enclosing schema ({"allOf": [{"$ref": "#"}]}).
// Such schemas are refused before they are compiled. References that go through a nested
// value (properties, items, ...) are fine: the document's depth bounds them.
#include "script/modules/luajson/JsonTypes.h"

namespace Orvane::LuaRapidJson {

/// True when some object of the schema document reaches itself through edges that apply to
/// the same instance (local "$ref" targets, allOf/anyOf/oneOf elements, not, schema-valued
/// dependencies). May throw std::bad_alloc.
bool HasSameValueCycle(const JsonValue& root);

}  // namespace Orvane::LuaRapidJson

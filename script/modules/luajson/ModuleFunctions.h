#pragma once
// The lua_CFunctions of the rapidjson module. All of them expect the module upvalues
// (ModuleState.h).
#include <lua.hpp>

namespace Orvane::LuaRapidJson {

int Encode(lua_State* L);  // json.encode(value [, options])
int Dump(lua_State* L);    // json.dump(value, path [, options])
int Decode(lua_State* L);  // json.decode(text)
int Load(lua_State* L);    // json.load(path)

int NewDocument(lua_State* L);         // json.Document([value])
int NewSchemaDocument(lua_State* L);   // json.SchemaDocument(document | table | text)
int NewSchemaValidator(lua_State* L);  // json.SchemaValidator(schemaDocument)

/// Creates the metatables of the Document, SchemaDocument and SchemaValidator userdata. The
/// module upvalues are at stack indices first .. first + kUpvalueCount - 1.
void RegisterDocumentTypes(lua_State* L, int first);
/// The SchemaValidator part of RegisterDocumentTypes.
void RegisterValidatorType(lua_State* L, int first);

}  // namespace Orvane::LuaRapidJson

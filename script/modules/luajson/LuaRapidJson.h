#pragma once
// The script module "rapidjson": JSON text to and from Lua values, built on RapidJSON.
//
//   local json = require("rapidjson")
//   json.encode(value [, options])   -> text; raises on values JSON cannot hold
//   json.decode(text)                -> value, or nil, "<message> (<offset>)"
//   json.load(path) / json.dump(value, path [, options])
//   json.null, json.object([t]), json.array([t])
//   json.Document, json.SchemaDocument, json.SchemaValidator
//
// docs/lua-modules.md ("rapidjson") describes every rule: which tables become arrays, how
// numbers are written and read, options, error messages and limits.
//
// Register it in a state with luaL_requiref(L, "rapidjson", luaopen_rapidjson, 0) or through
// package.preload. Each state gets its own metatables and work buffers; json.null is the same
// light userdata in every state.

struct lua_State;

extern "C" int luaopen_rapidjson(lua_State* L);

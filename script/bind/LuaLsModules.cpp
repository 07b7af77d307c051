// The hand-written part of the editor stubs: the native modules, the environment handle and
// the GameMain contract. StubbedModuleFunctions lists what is declared here so that a test can
// hold it to the modules themselves.
#include <algorithm>
#include <string>
#include <vector>

#include "script/bind/LuaLsStubs.h"

namespace Orvane::Bind {

namespace {

// Produces the text an editor reads to know the native modules, from two constant sources: a fixed
// block of Lua declarations and a table with one row per module function. ModuleStubs writes the
// block first and then turns each row into an annotated empty function. StubbedModuleFunctions
// reads the names from the same rows, so the list it reports and the functions generated from the
// table cannot drift apart. The strings are copied out as they stand, with no check of their
// syntax, and nothing here changes at run time, so calls may come in any order.
struct ModuleFunction {
    const char* module;
    const char* name;
    const char* annotation;  // ---@param / ---@return lines
    const char* params;      // the stub's parameter list
};

// Each annotation has to end with a newline, because ModuleStubs puts the word "function" straight
// after it; without one the declaration would become part of the comment. The names in the last
// column should match the @param names, since the editor pairs them by name. An empty last column
// gives an empty parameter list, as for pb.types.
const ModuleFunction kFunctions[] = {
    {"rapidjson", "encode", "---@param value any\n---@param options? {pretty?: boolean, sort_keys?: boolean, empty_table_as_array?: boolean}\n---@return string\n", "value, options"},
    {"rapidjson", "decode", "---@param text string\n---@return any value nil on error\n---@return string? message\n", "text"},
    {"rapidjson", "load", "---@param path string\n---@return any value nil on error\n---@return string? message\n", "path"},
    {"rapidjson", "dump", "---@param value any\n---@param path string\n---@param options? table\n---@return boolean ok\n---@return string? message\n", "value, path, options"},
    {"rapidjson", "object", "---@param t? table\n---@return table\n", "t"},
    {"rapidjson", "array", "---@param t? table\n---@return table\n", "t"},
    {"rapidjson", "Document", "---@param value? any\n---@return rapidjson.Document\n", "value"},
    {"rapidjson", "SchemaDocument", "---@param schema rapidjson.Document|table|string\n---@return rapidjson.SchemaDocument\n", "schema"},
    {"rapidjson", "SchemaValidator", "---@param schema rapidjson.SchemaDocument\n---@return rapidjson.SchemaValidator\n", "schema"},
    {"pb", "load", "---@param bytes string\n---@return boolean ok\n---@return integer position\n", "bytes"},
    {"pb", "loadfile", "---@param path string\n---@return boolean ok\n---@return integer position\n", "path"},
    {"pb", "loadproto", "---@param text string\n---@param name? string\n---@return boolean ok\n---@return string? message\n", "text, name"},
    {"pb", "clear", "---@param type? string\n---@param field? string|integer\n", "type, field"},
    {"pb", "option", "---@param name string\n", "name"},
    {"pb", "state", "---@param state? userdata\n---@return userdata?\n", "state"},
    {"pb", "encode", "---@param type string\n---@param t table\n---@param buffer? userdata\n---@return string|userdata\n", "type, t, buffer"},
    {"pb", "decode", "---@param type string\n---@param data string|userdata\n---@param t? table\n---@return table?\n---@return string? message\n", "type, data, t"},
    {"pb", "pack", "---@param type string\n---@param ... any\n---@return string\n", "type, ..."},
    {"pb", "unpack", "---@param data string|userdata\n---@param type string\n---@return any ...\n", "data, type"},
    {"pb", "type", "---@param name string\n---@return string? name\n---@return string? basename\n---@return string? kind\n", "name"},
    {"pb", "types", "---@return fun(): string?, string?, string?\n", ""},
    {"pb", "field", "---@param type string\n---@param field string|integer\n---@return string? name\n---@return integer? number\n---@return string? type\n", "type, field"},
    {"pb", "fields", "---@param type string\n---@return fun(): string?, integer?, string?\n", "type"},
    {"pb", "enum", "---@param type string\n---@param value string|integer\n---@return string|integer|nil\n", "type, value"},
    {"pb", "defaults", "---@param type string\n---@param t? table|nil\n---@return table?\n", "type, t"},
    {"pb", "hook", "---@param type string\n---@param fn? fun(t: table): any\n---@return function?\n", "type, fn"},
    {"pb", "encode_hook", "---@param type string\n---@param fn? fun(t: any): any\n---@return function?\n", "type, fn"},
    {"pb", "tohex", "---@param bytes string\n---@param i? integer\n---@param j? integer\n---@return string\n", "bytes, i, j"},
    {"pb", "fromhex", "---@param text string\n---@return string\n", "text"},
    {"pb", "result", "---@param bytes string|userdata\n---@param i? integer\n---@param j? integer\n---@return string\n", "bytes, i, j"},
    {"pb", "typefmt", "---@param name string\n---@return string?\n", "name"},
};

// Comes before the generated functions because it creates the tables they are attached to:
// "function pb.load(bytes) end" needs pb to exist. A new module therefore needs its table here as
// well as its rows above. Methods of Document, SchemaValidator and LuaEnvHandle are written out in
// full, as the rows can only express "module.name" with a dot. The text ends with a blank line,
// which keeps the first row's annotation apart from what precedes it.
const char kDeclarations[] = R"lua(---@class rapidjson.Document
local Document = {}
---@param text string
---@return boolean? ok
---@return string? message
function Document:parse(text) end
---@param path string
---@return boolean? ok
---@return string? message
function Document:parseFile(path) end
---@param pointer string
---@param default? any
---@return any
function Document:get(pointer, default) end
---@param pointer string
---@param value any
function Document:set(pointer, value) end
---@param options? table
---@return string
function Document:stringify(options) end
---@param path string
---@param options? table
---@return boolean
function Document:save(path, options) end

---@class rapidjson.SchemaDocument

---@class rapidjson.SchemaValidator
local SchemaValidator = {}
---@param doc rapidjson.Document
---@return boolean ok
---@return string? message
function SchemaValidator:validate(doc) end

---`local json = require("rapidjson")`
---@class rapidjson
---@field null lightuserdata the JSON null
rapidjson = {}

---`local pb = require("pb")`
---@class pb
pb = {}

---The handle LuaManager:GetLuaEnv() gives.
---@class LuaEnvHandle
local LuaEnvHandle = {}
---A full garbage collection.
function LuaEnvHandle:FullGc() end
---@param chunk string
---@param chunkName? string
---@return any ...
function LuaEnvHandle:DoString(chunk, chunkName) end

---What the host calls in the scripts: define the global table GameMain in the module
---"Start.Lua.GameMain".
---@class GameMain
GameMain = {}
---Called once after the main module has loaded, with the update manager's game parameter.
---@param param string
function GameMain.Start(param) end
---Optional: the app quits.
function GameMain.OnApplicationQuit() end
---Optional: the app gains (true) or loses (false) focus.
---@param focus boolean
function GameMain.OnApplicationFocus(focus) end
---Optional: a push message arrived.
---@param message string
function GameMain.OnReceivedMessage(message) end

)lua";

}  // namespace

// Matches the module name exactly, case included; a name without rows gives an empty list. For
// "rapidjson" the nine rows come back as Document, SchemaDocument, SchemaValidator, array, decode,
// dump, encode, load, object: the sort compares bytes, so capitals come first.
std::vector<std::string> StubbedModuleFunctions(const std::string& module) {
    std::vector<std::string> names;
    for (const ModuleFunction& f : kFunctions)
        if (module == f.module) names.emplace_back(f.name);
    // Makes the result independent of the row order, so rows can be moved freely, but a caller
    // comparing lists must sort its own side the same way.
    std::sort(names.begin(), names.end());
    return names;
}

// Row order is output order. The row for pb.option, for example, becomes the line "---@param name
// string", then "function pb.option(name) end", then a blank line.
std::string ModuleStubs() {
    std::string text = kDeclarations;
    for (const ModuleFunction& f : kFunctions) {
        text += f.annotation;
        text += "function ";
        text += f.module;
        text += ".";
        text += f.name;
        text += "(";
        text += f.params;
        // The blank line ends the block, so the annotations of the next row attach to their own
        // function.
        text += ") end\n\n";
    }
    return text;
}

}  // namespace Orvane::Bind

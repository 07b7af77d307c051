// json.SchemaDocument and json.SchemaValidator: JSON Schema (draft 4) checks by RapidJSON.
//
//   local schema = json.SchemaDocument(document | table | text)   -- raises for schemas RapidJSON
//                                        -- cannot run (SchemaCycles.h) and for other values
//                                        -- (nil included); with no argument, the empty schema
//   local validator = json.SchemaValidator(schema)
//   validator:validate(document | value) -> true, or false and
//       'value at #/age fails "minimum" of schema #/properties/age'
#include <lua.hpp>

#include <memory>
#include <new>
#include <string>

#include "script/modules/luajson/Boxes.h"
#include "script/modules/luajson/Encoder.h"
#include "script/modules/luajson/ModuleFunctions.h"
#include "script/modules/luajson/SchemaCycles.h"

namespace Orvane::LuaRapidJson {

namespace {

// Compile and Validate return their outcome instead of raising it: a Lua error may leave by
// longjmp, skipping the destructors of the C++ objects they hold. The callers raise once those are
// gone.
enum class CompileResult { Ok, SelfReference, OutOfMemory };

CompileResult Compile(SchemaBox& box) noexcept {
    try {
        // The cycle check has to finish before the constructor walks the schema. On either failure
        // box.schema stays null, which NewSchemaValidator tests for.
        if (HasSameValueCycle(box.source)) return CompileResult::SelfReference;
        box.schema = std::make_unique<SchemaDocument>(box.source);
        return CompileResult::Ok;
    } catch (const std::bad_alloc&) {
        return CompileResult::OutOfMemory;
    }
}

template <typename Pointer>
std::string Fragment(const Pointer& pointer) {
    // The result is the URI fragment form: the member age of the root object gives #/age, the root
    // itself just #.
    TextBuffer text;
    pointer.StringifyUriFragment(text);
    return std::string(text.GetString(), text.GetSize());
}

enum class Verdict { Valid, Invalid, OutOfMemory };

/// Validates `doc`; the reason of a failure goes to ws.message.
Verdict Validate(const SchemaDocument& schema, const JsonDocument& doc, Workspace& ws) noexcept {
    try {
        // A new validator per call carries no state from an earlier document. Accept feeds it the
        // document as events and stops at the first one it refuses, so the message names one
        // failure.
        SchemaValidator validator(schema);
        if (doc.Accept(validator)) return Verdict::Valid;
        const char* keyword = validator.GetInvalidSchemaKeyword();
        ws.message = "value at " + Fragment(validator.GetInvalidDocumentPointer()) + " fails \"" +
                     (keyword ? keyword : "") + "\" of schema " + Fragment(validator.GetInvalidSchemaPointer());
        return Verdict::Invalid;
    } catch (const std::bad_alloc&) {
        return Verdict::OutOfMemory;
    }
}

/// A temporary document userdata for a value given as a Lua value.
JsonDocument& ValueAsDocument(lua_State* L, int arg, Workspace& ws) {
    if (auto* box = static_cast<DocumentBox*>(luaL_testudata(L, arg, kDocumentMeta))) return box->doc;
    // The box is on the Lua stack before it is filled, so the collector owns the document even if
    // encoding fails and raises. It must stay there while the returned reference is in use.
    DocumentBox* temp = PushBox<DocumentBox>(L, kDocumentMeta);
    const EncodeStatus status = EncodeToDocument(L, arg, EncodeOptions{}, ws, temp->doc);
    if (!status.Ok()) RaiseEncodeError(L, status);
    return temp->doc;
}

int ValidatorValidate(lua_State* L) {
    CheckBox<ValidatorBox>(L, 1, kSchemaValidatorMeta);
    luaL_checkany(L, 2);
    // User value 1 is the schema userdata stored by NewSchemaValidator, which refuses uncompiled
    // schemas, so the pointer dereferenced below is set.
    lua_getiuservalue(L, 1, 1);
    const SchemaBox& schema = *static_cast<SchemaBox*>(lua_touserdata(L, -1));
    Workspace& ws = AcquireWorkspace(L);
    const JsonDocument& doc = ValueAsDocument(L, 2, ws);
    switch (Validate(*schema.schema, doc, ws)) {
        case Verdict::Valid: lua_pushboolean(L, 1); return 1;
        case Verdict::Invalid:
            lua_pushboolean(L, 0);
            lua_pushlstring(L, ws.message.data(), ws.message.size());
            return 2;
        case Verdict::OutOfMemory: break;
    }
    return RaiseOutOfMemory(L);
}

const luaL_Reg kValidatorMethods[] = {
    {"validate", ValidatorValidate},
    {nullptr, nullptr},
};

}  // namespace

int NewSchemaDocument(lua_State* L) {
    if (lua_gettop(L) == 0) {
        lua_pushliteral(L, "{}");  // no schema: the empty one, which accepts every value
    } else if (lua_type(L, 1) != LUA_TTABLE && lua_type(L, 1) != LUA_TSTRING &&
               luaL_testudata(L, 1, kDocumentMeta) == nullptr) {
        return luaL_typeerror(L, 1, "rapidjson.Document, table or string");
    }
    lua_settop(L, 1);
    SchemaBox* box = PushBox<SchemaBox>(L, kSchemaDocumentMeta);
    FillDocumentOrRaise(L, 1, box->source);
    switch (Compile(*box)) {
        case CompileResult::Ok: break;
        case CompileResult::SelfReference:
            return luaL_error(L, "schema reaches itself again for the same value ($ref, allOf, anyOf, oneOf or not cycle)");
        case CompileResult::OutOfMemory: return RaiseOutOfMemory(L);
    }
    lua_pushvalue(L, 2);
    return 1;
}

int NewSchemaValidator(lua_State* L) {
    auto& schema = CheckBox<SchemaBox>(L, 1, kSchemaDocumentMeta);
    if (!schema.schema) return luaL_argerror(L, 1, "schema document not compiled");
    lua_settop(L, 1);
    PushBox<ValidatorBox>(L, kSchemaValidatorMeta, 1);
    lua_pushvalue(L, 1);
    // This reference keeps the schema alive as long as the validator, even when the script drops
    // its own.
    lua_setiuservalue(L, -2, 1);
    return 1;
}

void RegisterValidatorType(lua_State* L, int first) {
    luaL_newmetatable(L, kSchemaValidatorMeta);
    lua_createtable(L, 0, 1);
    // The index in first must be positive: two tables already lie above the upvalues and each push
    // adds a slot, so a relative index would drift.
    for (int i = 0; i < kUpvalueCount; ++i) lua_pushvalue(L, first + i);
    luaL_setfuncs(L, kValidatorMethods, kUpvalueCount);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
}

}  // namespace Orvane::LuaRapidJson

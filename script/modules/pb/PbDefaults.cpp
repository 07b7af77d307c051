// Default values of decoded messages: the per-type defaults table, and the new-table setup
// for the default-value options.
#include <cctype>
#include <cstdlib>
#include <string>

#include "script/modules/pb/PbCodec.h"
#include "script/modules/pb/PbValues.h"

namespace Orvane::Pb {

namespace {

bool IsMessageKind(FieldType kind) { return kind == FieldType::Message || kind == FieldType::Group; }

// Turns the digits of one escape into a byte and leaves i on the first character not used. Hex
// takes at most two digits and octal at most three, so later digits stay ordinary text: \x41 gives
// 4 * 16 + 1 = 65, and \1012 gives 65 followed by the character '2'.
void OctalOrHexEscape(const std::string& s, std::size_t& i, char* out) {
    // s[i] is the character after the backslash.
    int value = 0;
    if (s[i] == 'x' || s[i] == 'X') {
        int n = 0;
        // Or-ing with 0x20 folds upper-case letters to lower case, so 'B' and 'b' both give 11.
        for (++i; i < s.size() && n < 2 && std::isxdigit(static_cast<unsigned char>(s[i])); ++i, ++n)
            value = value * 16 + (std::isdigit(static_cast<unsigned char>(s[i])) ? s[i] - '0' : (s[i] | 0x20) - 'a' + 10);
        *out = static_cast<char>(value);
        return;
    }
    int n = 0;
    for (; i < s.size() && n < 3 && s[i] >= '0' && s[i] <= '7'; ++i, ++n) value = value * 8 + (s[i] - '0');
    *out = static_cast<char>(value);
}

// A bytes default is stored C-escaped in descriptors; pushes its raw bytes.
void PushUnescaped(lua_State* L, const std::string& s) {
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    for (std::size_t i = 0; i < s.size();) {
        // A backslash that ends the text has nothing to escape and is copied as it is. This check
        // also makes the read of s[i] after ++i valid.
        if (s[i] != '\\' || i + 1 == s.size()) {
            luaL_addchar(&b, s[i++]);
            continue;
        }
        ++i;
        char c = s[i];
        switch (c) {
        case 'n': c = '\n'; ++i; break;
        case 'r': c = '\r'; ++i; break;
        case 't': c = '\t'; ++i; break;
        case 'a': c = '\a'; ++i; break;
        case 'b': c = '\b'; ++i; break;
        case 'f': c = '\f'; ++i; break;
        case 'v': c = '\v'; ++i; break;
        default:
            // OctalOrHexEscape moves i itself, whereas the other cases step over their single
            // character; each path must advance i exactly past the escape.
            if (c == 'x' || c == 'X' || (c >= '0' && c <= '7'))
                OctalOrHexEscape(s, i, &c);
            else
                ++i;  // \\, \', \", \? and anything else: the character itself
        }
        luaL_addchar(&b, c);
    }
    luaL_pushresult(&b);
}

// The name that decoding the value's number gives (of aliases, the later), or the number.
void PushEnumDefault(Codec& c, const Type* et, const EnumValue* v) {
    const std::string* name = c.opt.enumMode == EnumMode::Name ? et->ValueName(v->number) : nullptr;
    if (name != nullptr)
        lua_pushlstring(c.L, name->data(), name->size());
    else
        lua_pushinteger(c.L, v->number);
}

// Pushes the default of a singular scalar field; false (nothing pushed) when it has none:
// proto2 fields without an explicit default.
bool PushFieldDefault(Codec& c, const Field* f, bool proto3) {
    lua_State* L = c.L;
    if (!f->hasDefault && !proto3) return false;
    const std::string& text = f->defaultValue;
    const bool given = f->hasDefault;
    switch (f->kind) {
    case FieldType::Double:
    case FieldType::Float: lua_pushnumber(L, given ? std::strtod(text.c_str(), nullptr) : 0.0); return true;
    case FieldType::Bool: lua_pushboolean(L, given && text == "true"); return true;
    case FieldType::String: lua_pushlstring(L, text.data(), text.size()); return true;
    case FieldType::Bytes: PushUnescaped(L, text); return true;
    case FieldType::Enum: {
        const Type* et = f->type;
        if (et == nullptr) return false;
        const EnumValue* v = given ? et->FindValue(text) : (et->Values().empty() ? nullptr : &et->Values().front());
        if (v != nullptr) {
            PushEnumDefault(c, et, v);
            return true;
        }
        if (given) return false;
        lua_pushinteger(L, 0);
        return true;
    }
    case FieldType::UInt64:
    case FieldType::Fixed64:
        PushInt64(L, given ? std::strtoull(text.c_str(), nullptr, 10) : 0, true, c.opt.int64Mode);
        return true;
    case FieldType::Int64:
    case FieldType::SFixed64:
    case FieldType::SInt64:
        PushInt64(L, given ? static_cast<std::uint64_t>(std::strtoll(text.c_str(), nullptr, 10)) : 0, false,
                  c.opt.int64Mode);
        return true;
    case FieldType::UInt32:
    case FieldType::Fixed32: lua_pushinteger(L, given ? static_cast<lua_Integer>(std::strtoull(text.c_str(), nullptr, 10) & 0xFFFFFFFFu) : 0); return true;
    case FieldType::Int32:
    case FieldType::SInt32:
    case FieldType::SFixed32: lua_pushinteger(L, given ? static_cast<lua_Integer>(static_cast<std::int32_t>(std::strtoll(text.c_str(), nullptr, 10))) : 0); return true;
    case FieldType::Message:
    case FieldType::Group: return false;
    }
    return false;
}

// Pushes the metatable shared by all messages of type t, whose __index is the defaults table. It
// is built once and cached, so a change of the user defaults has no effect here while the cached
// entry exists.
void PushMetatable(Codec& c, const Type* t) {
    lua_State* L = c.L;
    if (lua_rawgetp(L, c.metatableCache, t) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    PushDefaults(c, t);
    lua_setfield(L, -2, "__index");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, c.metatableCache, t);
}

// Pushes t's defaults table set with pb.defaults and returns true, or returns false (nothing
// pushed) when there is none.
bool PushUserDefaults(Codec& c, const Type* t) {
    if (lua_rawgetp(c.L, c.userDefaults, t) == LUA_TTABLE) return true;
    lua_pop(c.L, 1);
    return false;
}

// Tells whether t is already being built further up the chain of PushNewMessage calls.
bool OnDefaultPath(const Codec& c, const Type* t) {
    for (int i = 0; i < c.defaultPathLength; ++i)
        if (c.defaultPath[i] == t) return true;
    return false;
}

}  // namespace

void OpenCodec(lua_State* L, Codec& c, const State* state, int stateIdx, CodecUse use) {
    c.L = L;
    c.state = state;
    c.opt = state->options;
    stateIdx = lua_absindex(L, stateIdx);
    luaL_checkstack(L, 16, "pb");
    const auto slot = [&](Slot s) {
        PushSlot(L, stateIdx, s);
        return lua_gettop(L);
    };
    c.fieldNames = slot(kFieldNames);
    if (use == CodecUse::Encode) {  // encoding reads only names and, when enabled, encode hooks
        if (c.opt.encodeHooks) c.encodeHooks = slot(kEncodeHooks);
        return;
    }
    c.decodeHooks = slot(kDecodeHooks);
    c.encodeHooks = slot(kEncodeHooks);
    c.userDefaults = slot(kUserDefaults);
    c.defaultsCache = slot(kDefaultsCache);
    c.metatableCache = slot(kMetatableCache);
    const auto metatable = [&](const char* key) {
        if (lua_getfield(L, c.userDefaults, key) == LUA_TTABLE) return lua_gettop(L);
        lua_pop(L, 1);
        return 0;
    };
    c.arrayMetatable = metatable("*array");
    c.mapMetatable = metatable("*map");
}

void PushDefaults(Codec& c, const Type* t) {
    lua_State* L = c.L;
    if (PushUserDefaults(c, t)) return;
    if (lua_rawgetp(L, c.defaultsCache, t) == LUA_TTABLE) return;
    lua_pop(L, 1);
    lua_newtable(L);
    for (const auto& f : t->Fields()) {
        if (f->repeated || f->oneof != 0 || IsMessageKind(f->kind)) continue;
        lua_pushlstring(L, f->name.data(), f->name.size());
        if (PushFieldDefault(c, f.get(), t->proto3))
            lua_rawset(L, -3);
        else
            lua_pop(L, 1);
    }
    lua_pushvalue(L, -1);
    lua_rawsetp(L, c.defaultsCache, t);
}

namespace {

DefaultMode ModeOf(const Codec& c, const Type* t) {
    const DefaultMode mode = c.opt.defaults;
    if (mode != DefaultMode::Auto) return mode;
    return t->proto3 ? DefaultMode::Copy : DefaultMode::None;
}

bool Known(std::uint64_t present, const Field* f) {
    return f->index < 64 && ((present >> f->index) & 1) != 0;
}

// Copies the defaults of the fields the table does not have.
void CopyAbsentDefaults(Codec& c, const Type* t, int table, std::uint64_t present) {
    lua_State* L = c.L;
    if (PushUserDefaults(c, t)) {  // any keys: each one absent from the table is copied
        lua_pushnil(L);
        while (lua_next(L, -2) != 0) {
            lua_pushvalue(L, -2);
            if (lua_rawget(L, table) == LUA_TNIL) {
                lua_pop(L, 1);
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, table);
            } else {
                lua_pop(L, 2);
            }
        }
        lua_pop(L, 1);
        return;
    }
    // The schema's defaults: only fields that can have one, and only those not read.
    if ((t->ScalarFieldBits() & ~present) == 0 && !t->HasUntrackedFields()) return;
    int defaults = 0;
    for (const auto& field : t->Fields()) {
        const Field* f = field.get();
        if (f->repeated || f->oneof != 0 || IsMessageKind(f->kind) || Known(present, f)) continue;
        if (defaults == 0) {
            PushDefaults(c, t);
            defaults = lua_gettop(L);
        }
        PushFieldName(c, f);
        if (f->index >= 64) {  // not tracked: look
            lua_pushvalue(L, -1);
            if (lua_rawget(L, table) != LUA_TNIL) {
                lua_pop(L, 2);
                continue;
            }
            lua_pop(L, 1);
        }
        lua_pushvalue(L, -1);
        if (lua_rawget(L, defaults) == LUA_TNIL) {
            lua_pop(L, 2);
            continue;
        }
        lua_rawset(L, table);
    }
    if (defaults != 0) lua_pop(L, 1);
}

}  // namespace

void PushNewMessage(Codec& c, const Type* t) {
    luaL_checkstack(c.L, 8, "pb");
    PushNewMessageTable(c, t);
}

void PushNewMessageTable(Codec& c, const Type* t) {
    lua_State* L = c.L;
    lua_createtable(L, 0, static_cast<int>(t->Fields().size()));
    if (ModeOf(c, t) == DefaultMode::Metatable) {
        PushMetatable(c, t);
        lua_setmetatable(L, -2);
    }
}

void FinishMessage(Codec& c, const Type* t, int tableIdx, std::uint64_t present) {
    lua_State* L = c.L;
    const int table = lua_absindex(L, tableIdx);
    const DefaultMode mode = ModeOf(c, t);
    if (mode == DefaultMode::Copy) CopyAbsentDefaults(c, t, table, present);
    const bool arrays = c.opt.decodeDefaultArray || (mode != DefaultMode::None && t->proto3);
    const bool messages = c.opt.decodeDefaultMessage && c.defaultPathLength < kMaxNesting;
    if (!messages && (!arrays || ((t->RepeatedFieldBits() & ~present) == 0 && !t->HasUntrackedFields()))) return;
    if (messages) c.defaultPath[c.defaultPathLength++] = t;
    for (const auto& field : t->Fields()) {
        const Field* f = field.get();
        if (f->Dead() || Known(present, f)) continue;
        const bool array = f->repeated && arrays;
        const bool message = !f->repeated && messages && IsMessageKind(f->kind) && f->oneof == 0 &&
                             !OnDefaultPath(c, f->type);
        if (!array && !message) continue;
        PushFieldName(c, f);
        if (lua_rawget(L, table) != LUA_TNIL) {
            lua_pop(L, 1);
            continue;
        }
        lua_pop(L, 1);
        PushFieldName(c, f);
        if (array) {
            lua_newtable(L);
            const int metatable = f->IsMap() ? c.mapMetatable : c.arrayMetatable;
            if (metatable != 0) {
                lua_pushvalue(L, metatable);
                lua_setmetatable(L, -2);
            }
        } else {
            PushNewMessage(c, f->type);
            FinishMessage(c, f->type, -1, 0);
        }
        lua_rawset(L, table);
    }
    if (messages) --c.defaultPathLength;
}

void RunDecodeHook(Codec& c, const Type* t) {
    lua_State* L = c.L;
    if (lua_rawgetp(L, c.decodeHooks, t) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, -2);
    lua_call(L, 1, 1);
    if (lua_isnil(L, -1))
        lua_pop(L, 1);
    else
        lua_replace(L, -2);
}

// Pushes exactly one value, the hook's result or else the value at idx, and leaves the original
// where it is.
void PushAfterEncodeHook(Codec& c, const Type* t, int idx) {
    lua_State* L = c.L;
    idx = lua_absindex(L, idx);
    if (c.opt.encodeHooks && t->hasEncodeHook && lua_rawgetp(L, c.encodeHooks, t) == LUA_TFUNCTION) {
        lua_pushvalue(L, idx);
        lua_call(L, 1, 1);
        if (!lua_isnil(L, -1)) return;
        lua_pop(L, 1);
    } else if (c.opt.encodeHooks && t->hasEncodeHook) {
        // Reached when the lookup above ran but found no function; what it pushed must go.
        lua_pop(L, 1);
    }
    lua_pushvalue(L, idx);
}

}  // namespace Orvane::Pb

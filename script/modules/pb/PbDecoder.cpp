// Wire bytes -> Lua tables. Every malformed input ends in a Lua error naming what was
// wrong and the 1-based offset where it was found.
#include <cstdarg>
#include <cstdlib>

#include "script/modules/pb/PbCodec.h"
#include "script/modules/pb/PbValues.h"
#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

// Formats the message onto the Lua stack and raises it, so nothing after a call to this runs and
// callers need no failure path. va_end comes before lua_error because control does not come back.
// An "%I" in fmt takes a lua_Integer, which is why callers pass Offset() results or cast their
// lengths.
[[noreturn]] void Raise(Codec& c, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    lua_pushvfstring(c.L, fmt, args);
    va_end(args);
    lua_error(c.L);
    std::abort();  // not reached: lua_error does not return
}

// Converts a cursor into a position counted as Lua counts string positions: the first byte, p ==
// c.base, gives 1.
lua_Integer Offset(const Codec& c, const char* p) { return static_cast<lua_Integer>(p - c.base) + 1; }

const char* WireName(std::uint32_t wire) {
    switch (wire) {
    case kWireVarint: return "varint";
    case kWire64: return "64bit";
    case kWireBytes: return "bytes";
    case kWireGroupStart: return "gstart";
    case kWireGroupEnd: return "gend";
    case kWire32: return "32bit";
    default: return "invalid";
    }
}

[[noreturn]] void Mismatch(Codec& c, const Field* f, std::uint32_t wire, const char* at) {
    Raise(c, "type mismatch for field '%s' at offset %I, %s expected for type %s, got %s", f->name.c_str(),
          Offset(c, at), WireName(WireTypeOf(f->kind)), FieldTypeName(f->kind), WireName(wire));
}

std::uint64_t VarintSlow(Codec& c, const char*& p, const char* end) {
    const char* at = p;
    std::uint64_t v = 0;
    if (!ReadVarint(p, end, v)) Raise(c, "invalid varint value at offset %I", Offset(c, at));
    return v;
}

// Tags and most values are one byte.
inline std::uint64_t Varint(Codec& c, const char*& p, const char* end) {
    if (p < end && static_cast<unsigned char>(*p) < 0x80) return static_cast<unsigned char>(*p++);
    return VarintSlow(c, p, end);
}

std::uint32_t Fixed32(Codec& c, const char*& p, const char* end) {
    std::uint32_t v = 0;
    if (!ReadFixed32(p, end, v)) Raise(c, "invalid fixed32 value at offset %I", Offset(c, p));
    return v;
}

std::uint64_t Fixed64(Codec& c, const char*& p, const char* end) {
    std::uint64_t v = 0;
    if (!ReadFixed64(p, end, v)) Raise(c, "invalid fixed64 value at offset %I", Offset(c, p));
    return v;
}

// Reads a length prefix; returns the end of the payload that follows.
const char* Length(Codec& c, const char*& p, const char* end) {
    const char* at = p;
    std::uint64_t len = 0;
    // Lengths above 2^62 are refused as nonsense first, so the length cast to lua_Integer in the
    // next error cannot turn negative.
    if (!ReadVarint(p, end, len) || len > (static_cast<std::uint64_t>(1) << 62))
        Raise(c, "invalid bytes length at offset %I", Offset(c, at));
    // Compares with the bytes left instead of forming p + len, which could run past the buffer
    // before being checked. A length equal to the rest is accepted, and so is 0.
    if (len > static_cast<std::uint64_t>(end - p))
        Raise(c, "un-finished bytes (len %I at offset %I)", static_cast<lua_Integer>(len), Offset(c, at));
    return p + len;
}

// Counts one more level of recursion and reserves Lua stack for it. Each successful call is paired
// with a --c.depth once the nested message, map entry or group has been read. The depth limit also
// bounds the C++ recursion, which the input would otherwise control.
void EnterNested(Codec& c, const char* at) {
    if (++c.depth > kMaxNesting) Raise(c, "message nesting too deep at offset %I", Offset(c, at));
    luaL_checkstack(c.L, 16, "pb: nesting");
}

const char* SkipField(Codec& c, std::uint32_t wire, std::uint64_t number, const char* p, const char* end,
                      const char* tagAt);

// Skips an unknown group up to its end tag.
const char* SkipGroup(Codec& c, std::uint64_t number, const char* p, const char* end, const char* tagAt) {
    EnterNested(c, tagAt);
    while (p < end) {
        const char* at = p;
        const std::uint64_t tag = Varint(c, p, end);
        const auto wire = static_cast<std::uint32_t>(tag & 7);
        if (wire == kWireGroupEnd) {
            if ((tag >> 3) != number) Raise(c, "invalid group end at offset %I", Offset(c, at));
            --c.depth;
            return p;
        }
        p = SkipField(c, wire, tag >> 3, p, end, at);
    }
    Raise(c, "un-finished group at offset %I", Offset(c, tagAt));
}

// Steps over one value whose tag is already consumed and returns the position after it. The
// readers advance the local p by reference, so returning p yields the new position. Skipped data
// is still checked for truncation. `tagAt` serves only for error offsets.
const char* SkipField(Codec& c, std::uint32_t wire, std::uint64_t number, const char* p, const char* end,
                      const char* tagAt) {
    switch (wire) {
    case kWireVarint: Varint(c, p, end); return p;
    case kWire64: Fixed64(c, p, end); return p;
    case kWire32: Fixed32(c, p, end); return p;
    case kWireBytes: return Length(c, p, end);
    case kWireGroupStart: return SkipGroup(c, number, p, end, tagAt);
    case kWireGroupEnd: Raise(c, "unexpected group end at offset %I", Offset(c, tagAt));
    default: Raise(c, "invalid wire type %d at offset %I", static_cast<int>(wire), Offset(c, tagAt));
    }
}

// Pushes the value's name in name mode, and the plain number when the type or the value is
// unknown, so unlisted enum numbers survive decoding. The type's decode hook then sees whichever
// form was pushed.
void PushEnum(Codec& c, const Type* et, std::int32_t value) {
    const std::string* name = c.opt.enumMode == EnumMode::Name && et != nullptr ? et->ValueName(value) : nullptr;
    if (name != nullptr)
        lua_pushlstring(c.L, name->data(), name->size());
    else
        lua_pushinteger(c.L, value);
    if (et != nullptr) ApplyDecodeHook(c, et);
}

// Decodes fields of t into `table` up to `end` (or the end of group `group`); the fields
// read are marked in `present` (bit Field::index, for the first 64 fields).
const char* DecodeFields(Codec& c, const Type* t, const char* p, const char* end, int table, std::uint64_t group,
                         const char* groupAt, std::uint64_t& present, bool fresh);

// Reads one value of f's type (its wire type already checked) and pushes it.
const char* ReadValue(Codec& c, const Field* f, const char* p, const char* end) {
    lua_State* L = c.L;
    const Int64Mode mode = c.opt.int64Mode;
    switch (f->kind) {
    case FieldType::Int32: lua_pushinteger(L, static_cast<std::int32_t>(Varint(c, p, end))); break;
    case FieldType::UInt32: lua_pushinteger(L, static_cast<std::uint32_t>(Varint(c, p, end))); break;
    case FieldType::SInt32: lua_pushinteger(L, UnZigZag32(static_cast<std::uint32_t>(Varint(c, p, end)))); break;
    case FieldType::Bool: lua_pushboolean(L, Varint(c, p, end) != 0); break;
    case FieldType::Enum: PushEnum(c, f->type, static_cast<std::int32_t>(Varint(c, p, end))); break;
    case FieldType::Int64: PushInt64(L, Varint(c, p, end), false, mode); break;
    case FieldType::UInt64: PushInt64(L, Varint(c, p, end), true, mode); break;
    case FieldType::SInt64: PushInt64(L, static_cast<std::uint64_t>(UnZigZag64(Varint(c, p, end))), false, mode); break;
    case FieldType::Fixed32: lua_pushinteger(L, Fixed32(c, p, end)); break;
    case FieldType::SFixed32: lua_pushinteger(L, static_cast<std::int32_t>(Fixed32(c, p, end))); break;
    case FieldType::Float: lua_pushnumber(L, BitsFloat(Fixed32(c, p, end))); break;
    case FieldType::Fixed64: PushInt64(L, Fixed64(c, p, end), true, mode); break;
    case FieldType::SFixed64: PushInt64(L, Fixed64(c, p, end), false, mode); break;
    case FieldType::Double: lua_pushnumber(L, BitsDouble(Fixed64(c, p, end))); break;
    case FieldType::String:
    case FieldType::Bytes: {
        const char* payloadEnd = Length(c, p, end);
        lua_pushlstring(L, p, static_cast<std::size_t>(payloadEnd - p));
        p = payloadEnd;
        break;
    }
    case FieldType::Message: {
        const char* at = p;
        const char* payloadEnd = Length(c, p, end);
        EnterNested(c, at);
        PushNewMessageTable(c, f->type);
        std::uint64_t present = 0;
        DecodeFields(c, f->type, p, payloadEnd, lua_gettop(L), 0, nullptr, present, true);
        FinishMessage(c, f->type, -1, present);
        --c.depth;
        ApplyDecodeHook(c, f->type);
        p = payloadEnd;
        break;
    }
    case FieldType::Group: {
        EnterNested(c, p);
        PushNewMessageTable(c, f->type);
        std::uint64_t present = 0;
        p = DecodeFields(c, f->type, p, end, lua_gettop(L), static_cast<std::uint64_t>(f->number), p, present, true);
        FinishMessage(c, f->type, -1, present);
        --c.depth;
        ApplyDecodeHook(c, f->type);
        break;
    }
    }
    return p;
}

// The zero value of a map entry's missing key or value.
void PushZero(Codec& c, const Field* f) {
    lua_State* L = c.L;
    switch (f->kind) {
    case FieldType::Double:
    case FieldType::Float: lua_pushnumber(L, 0.0); break;
    case FieldType::Bool: lua_pushboolean(L, 0); break;
    case FieldType::String:
    case FieldType::Bytes: lua_pushliteral(L, ""); break;
    case FieldType::Enum: PushEnum(c, f->type, 0); break;
    case FieldType::Message:
    case FieldType::Group:
        PushNewMessage(c, f->type);
        FinishMessage(c, f->type, -1, 0);
        ApplyDecodeHook(c, f->type);
        break;
    default: lua_pushinteger(L, 0); break;
    }
}

// Pushes the table held in field f of `table` and returns true, or returns false (nothing
// pushed) when there is none yet.
bool PushContainer(Codec& c, const Field* f, int table) {
    PushFieldName(c, f);
    if (lua_rawget(c.L, table) == LUA_TTABLE) return true;
    lua_pop(c.L, 1);
    return false;
}

// Makes the table of field f in `table` (room for `arrayItems` / `mapEntries`) and pushes it.
void PushNewContainer(Codec& c, const Field* f, int table, int metatable, int arrayItems, int mapEntries) {
    lua_State* L = c.L;
    lua_createtable(L, arrayItems, mapEntries);
    if (metatable != 0) {
        lua_pushvalue(L, metatable);
        lua_setmetatable(L, -2);
    }
    PushFieldName(c, f);
    lua_pushvalue(L, -2);
    lua_rawset(L, table);
}

// How many fields numbered like f follow one another from p (a tag), for sizing a repeated
// field's table before its first value is read (writers put a repeated field's values
// together; values further on only make the table grow). Counting stops at another field, at
// malformed input (decoding reports it when it gets there) and at a group.
int CountFields(const Field* f, const char* p, const char* end) {
    int n = 0;
    std::uint64_t v = 0;
    while (p < end && n < (1 << 24)) {
        std::uint64_t tag = 0;
        if (!ReadVarint(p, end, tag) || (tag >> 3) != static_cast<std::uint64_t>(f->number)) break;
        ++n;
        switch (tag & 7) {
        case kWireVarint:
            if (!ReadVarint(p, end, v)) return n;
            break;
        case kWire64:
            if (end - p < 8) return n;
            p += 8;
            break;
        case kWire32:
            if (end - p < 4) return n;
            p += 4;
            break;
        case kWireBytes:
            if (!ReadVarint(p, end, v) || v > static_cast<std::uint64_t>(end - p)) return n;
            p += v;
            break;
        default: return n;
        }
    }
    return n;
}

// How many values a packed payload holds (for sizing the array).
int PackedCount(const Field* f, const char* p, const char* end) {
    const auto bytes = static_cast<std::size_t>(end - p);
    std::size_t n = 0;
    switch (WireTypeOf(f->kind)) {
    case kWire32: n = bytes / 4; break;
    case kWire64: n = bytes / 8; break;
    default:
        for (; p < end; ++p) n += (static_cast<unsigned char>(*p) & 0x80) == 0;
    }
    return n > (1u << 24) ? (1 << 24) : static_cast<int>(n);
}

// Reads one map entry (p at its length) into the map table on top of the stack.
const char* DecodeMapEntry(Codec& c, const Field* keyField, const Field* valueField, const char* p, const char* end) {
    lua_State* L = c.L;
    const int map = lua_gettop(L);
    const char* at = p;
    const char* entryEnd = Length(c, p, end);
    EnterNested(c, at);
    // The usual entry: the key, then the value, and nothing else.
    if (keyField != nullptr && valueField != nullptr && p < entryEnd &&
        static_cast<unsigned char>(*p) == ((1u << 3) | WireTypeOf(keyField->kind))) {
        const char* q = ReadValue(c, keyField, p + 1, entryEnd);
        if (q < entryEnd && static_cast<unsigned char>(*q) == ((2u << 3) | WireTypeOf(valueField->kind))) {
            q = ReadValue(c, valueField, q + 1, entryEnd);
            if (q == entryEnd) {
                if (lua_type(L, map + 1) == LUA_TNUMBER && lua_tonumber(L, map + 1) != lua_tonumber(L, map + 1))
                    Raise(c, "invalid map key at offset %I", Offset(c, at));
                lua_rawset(L, map);
                --c.depth;
                return entryEnd;
            }
        }
        lua_settop(L, map);  // anything else: read again the general way
    }
    lua_pushnil(L);
    lua_pushnil(L);
    while (p < entryEnd) {
        const char* tagAt = p;
        const std::uint64_t tag = Varint(c, p, entryEnd);
        const auto wire = static_cast<std::uint32_t>(tag & 7);
        const std::uint64_t number = tag >> 3;
        const Field* part = number == 1 ? keyField : number == 2 ? valueField : nullptr;
        if (part == nullptr || wire == kWireGroupEnd) {
            p = SkipField(c, wire, number, p, entryEnd, tagAt);
            continue;
        }
        if (wire != WireTypeOf(part->kind)) Mismatch(c, part, wire, tagAt);
        p = ReadValue(c, part, p, entryEnd);
        lua_replace(L, number == 1 ? map + 1 : map + 2);
    }
    if (keyField != nullptr && valueField != nullptr) {
        if (lua_isnil(L, map + 1)) {
            PushZero(c, keyField);
            lua_replace(L, map + 1);
        }
        if (lua_isnil(L, map + 2)) {
            PushZero(c, valueField);
            lua_replace(L, map + 2);
        }
        if (lua_type(L, map + 1) == LUA_TNUMBER && lua_tonumber(L, map + 1) != lua_tonumber(L, map + 1))
            Raise(c, "invalid map key at offset %I", Offset(c, at));
        lua_rawset(L, map);
    } else {
        lua_pop(L, 2);
    }
    --c.depth;
    return entryEnd;
}

// After a value of a repeated field: when the next tag is `tag` again, moves p past it.
bool SameTagFollows(const char*& p, const char* end, std::uint64_t tag) {
    const char* q = p;
    std::uint64_t next = 0;
    if (q == end || !ReadVarint(q, end, next) || next != tag) return false;
    p = q;
    return true;
}

// Reads a repeated or map field's value at p (its tag at tagAt) and the values of the same
// tag that directly follow, appending them to the field's table.
// `first`: the table is known to hold no value of the field yet.
const char* DecodeRepeated(Codec& c, const Field* f, std::uint64_t tag, const char* p, const char* end, int table,
                           const char* tagAt, bool first) {
    lua_State* L = c.L;
    const auto wire = static_cast<std::uint32_t>(tag & 7);
    if (f->IsMap()) {
        if (wire != kWireBytes) Mismatch(c, f, wire, tagAt);
        const Field* keyField = f->type->FindField(std::uint64_t{1});
        const Field* valueField = f->type->FindField(std::uint64_t{2});
        if (first || !PushContainer(c, f, table))
            PushNewContainer(c, f, table, c.mapMetatable, 0, CountFields(f, tagAt, end));
        do p = DecodeMapEntry(c, keyField, valueField, p, end);
        while (SameTagFollows(p, end, tag));
        lua_pop(L, 1);
        return p;
    }
    const bool packed = wire == kWireBytes && IsPackable(f->kind);
    if (!packed && wire != WireTypeOf(f->kind)) Mismatch(c, f, wire, tagAt);
    const char* payloadEnd = packed ? Length(c, p, end) : nullptr;
    if (first || !PushContainer(c, f, table))
        PushNewContainer(c, f, table, c.arrayMetatable, packed ? PackedCount(f, p, payloadEnd) : CountFields(f, tagAt, end),
                         0);
    const int array = lua_gettop(L);
    auto n = first ? lua_Integer{0} : static_cast<lua_Integer>(lua_rawlen(L, array));
    if (packed) {
        while (p < payloadEnd) {
            p = ReadValue(c, f, p, payloadEnd);
            lua_rawseti(L, array, ++n);
        }
    } else {
        do {
            p = ReadValue(c, f, p, end);
            lua_rawseti(L, array, ++n);
        } while (SameTagFollows(p, end, tag));
    }
    lua_pop(L, 1);
    return p;
}

// `fresh`: the table was made for this message (it holds only what was decoded into it).
const char* DecodeFields(Codec& c, const Type* t, const char* p, const char* end, int table, std::uint64_t group,
                         const char* groupAt, std::uint64_t& present, bool fresh) {
    lua_State* L = c.L;
    while (p < end) {
        const char* tagAt = p;
        const std::uint64_t tag = Varint(c, p, end);
        const auto wire = static_cast<std::uint32_t>(tag & 7);
        const std::uint64_t number = tag >> 3;
        if (wire == kWireGroupEnd) {
            if (group != 0 && number == group) return p;
            Raise(c, "unexpected group end at offset %I", Offset(c, tagAt));
        }
        if (number == 0) Raise(c, "invalid tag at offset %I", Offset(c, tagAt));
        const Field* f = t->FindField(number);
        if (f == nullptr || f->Dead()) {
            p = SkipField(c, wire, number, p, end, tagAt);
            continue;
        }
        const std::uint64_t bit = f->index < 64 ? std::uint64_t{1} << f->index : 0;
        const bool first = fresh && bit != 0 && (present & bit) == 0;
        present |= bit;
        if (f->repeated) {
            p = DecodeRepeated(c, f, tag, p, end, table, tagAt, first);
            continue;
        }
        if (wire != WireTypeOf(f->kind)) Mismatch(c, f, wire, tagAt);
        PushFieldName(c, f);
        p = ReadValue(c, f, p, end);
        lua_rawset(L, table);
        if (f->oneof > 0 && static_cast<std::size_t>(f->oneof) <= t->oneofs.size()) {
            const std::string& oneof = t->oneofs[static_cast<std::size_t>(f->oneof) - 1];
            lua_pushlstring(L, oneof.data(), oneof.size());
            PushFieldName(c, f);
            lua_rawset(L, table);
        }
    }
    if (group != 0) Raise(c, "un-finished group at offset %I", Offset(c, groupAt));
    return p;
}

}  // namespace

std::uint64_t DecodeMessage(Codec& c, const Type* t, const char* p, const char* end, int tableIdx, bool fresh) {
    std::uint64_t present = 0;
    DecodeFields(c, t, p, end, lua_absindex(c.L, tableIdx), 0, nullptr, present, fresh);
    return present;
}

}  // namespace Orvane::Pb

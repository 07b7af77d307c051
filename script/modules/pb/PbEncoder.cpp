// Lua tables -> wire bytes. A value of the wrong kind raises naming the field.
#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "script/modules/pb/PbCodec.h"
#include "script/modules/pb/PbValues.h"
#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

[[noreturn]] void RaiseEncode(Codec& c, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    lua_pushvfstring(c.L, fmt, args);
    va_end(args);
    lua_error(c.L);
    std::abort();  // not reached: lua_error does not return
}

[[noreturn]] void WrongKind(Codec& c, const Field* f, const char* expected, int idx) {
    RaiseEncode(c, "%s expected for field '%s', got %s", expected, f->name.c_str(), luaL_typename(c.L, idx));
}

// Field 5 with wire type 2 gives (5 << 3) | 2 = 42. The number is widened before the shift so that
// no high bits are lost.
std::uint64_t Tag(const Field* f, std::uint32_t wire) {
    return (static_cast<std::uint64_t>(f->number) << 3) | wire;
}

inline std::uint64_t IntegerOf(Codec& c, const Field* f, int idx) {
    int exact = 0;  // the common case first: a Lua integer
    const lua_Integer i = lua_tointegerx(c.L, idx, &exact);
    if (exact) return static_cast<std::uint64_t>(i);
    std::uint64_t v = 0;
    switch (ToInteger(c.L, idx, v)) {
    case NumberStatus::Ok: return v;
    case NumberStatus::NotIntegral: WrongKind(c, f, "integer", idx);
    case NumberStatus::NotNumber: break;
    }
    WrongKind(c, f, "number", idx);
}

// 32-bit fields take values in [INT32_MIN, UINT32_MAX]: either reading of the 32 bits.
inline std::uint32_t Integer32Of(Codec& c, const Field* f, int idx) {
    const auto v = static_cast<std::int64_t>(IntegerOf(c, f, idx));
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX))
        RaiseEncode(c, "number out of 32-bit range for field '%s'", f->name.c_str());
    return static_cast<std::uint32_t>(v);
}

std::int32_t EnumNumberOf(Codec& c, const Field* f, int idx) {
    if (lua_type(c.L, idx) == LUA_TSTRING) {
        std::size_t len = 0;
        const char* s = lua_tolstring(c.L, idx, &len);
        if (f->type != nullptr)
            if (const EnumValue* v = f->type->FindValue(std::string_view(s, len))) return v->number;
        std::uint64_t n = 0;
        if (ToInteger(c.L, idx, n) != NumberStatus::Ok)
            RaiseEncode(c, "unknown enum value '%s' for field '%s'", s, f->name.c_str());
    } else if (lua_type(c.L, idx) != LUA_TNUMBER) {
        WrongKind(c, f, "enum name or number", idx);
    }
    return static_cast<std::int32_t>(Integer32Of(c, f, idx));
}

// The wire payload of a scalar: the varint value or the fixed bits.
inline std::uint64_t ScalarBits(Codec& c, const Field* f, int idx) {
    double d = 0;
    switch (f->kind) {
    case FieldType::Bool: return lua_toboolean(c.L, idx) ? 1 : 0;
    case FieldType::Double:
        if (!ToDouble(c.L, idx, d)) WrongKind(c, f, "number", idx);
        return DoubleBits(d);
    case FieldType::Float:
        if (!ToDouble(c.L, idx, d)) WrongKind(c, f, "number", idx);
        if (d > FLT_MAX) d = HUGE_VAL;  // out of float range: the infinity of that sign
        if (d < -FLT_MAX) d = -HUGE_VAL;
        return FloatBits(static_cast<float>(d));
    case FieldType::Enum: {
        const std::int32_t n = EnumNumberOf(c, f, idx);
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(n));
    }
    case FieldType::Int32:
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(Integer32Of(c, f, idx))));
    case FieldType::UInt32:
    case FieldType::Fixed32:
    case FieldType::SFixed32: return Integer32Of(c, f, idx);
    case FieldType::SInt32: return ZigZag32(static_cast<std::int32_t>(Integer32Of(c, f, idx)));
    case FieldType::SInt64: return ZigZag64(static_cast<std::int64_t>(IntegerOf(c, f, idx)));
    default: return IntegerOf(c, f, idx);  // the other 64-bit integers
    }
}

inline void WriteScalar(Codec& c, ByteBuffer& out, const Field* f, std::uint64_t bits) {
    switch (WireTypeOf(f->kind)) {
    case kWire32: AppendFixed32(c.L, out, static_cast<std::uint32_t>(bits)); break;
    case kWire64: AppendFixed64(c.L, out, bits); break;
    default: AppendVarint(c.L, out, bits); break;
    }
}

// Bits of a scalar after the enum type's encode hook.
inline std::uint64_t ScalarBitsHooked(Codec& c, const Field* f, int idx) {
    if (f->kind != FieldType::Enum || f->type == nullptr || !c.opt.encodeHooks || !f->type->hasEncodeHook)
        return ScalarBits(c, f, idx);
    PushAfterEncodeHook(c, f->type, idx);
    const std::uint64_t bits = ScalarBits(c, f, -1);
    lua_pop(c.L, 1);
    return bits;
}

// `type`: the Lua type of the value at idx.
void EncodeNested(Codec& c, ByteBuffer& out, const Field* f, int idx, int type) {
    lua_State* L = c.L;
    const bool hooked = c.opt.encodeHooks && f->type->hasEncodeHook;
    if (hooked) {
        PushAfterEncodeHook(c, f->type, idx);
        idx = lua_gettop(L);
        type = lua_type(L, idx);
    }
    if (type != LUA_TTABLE) WrongKind(c, f, "table", idx);
    if (f->kind == FieldType::Group) {
        AppendVarint(L, out, Tag(f, kWireGroupStart));
        EncodeMessage(c, out, f->type, idx);
        AppendVarint(L, out, Tag(f, kWireGroupEnd));
    } else {
        AppendVarint(L, out, Tag(f, kWireBytes));
        const std::size_t start = BeginLength(L, out);
        EncodeMessage(c, out, f->type, idx);
        EndLength(L, out, start);
    }
    if (hooked) lua_pop(L, 1);
}

// One value (of Lua type `type`) with its tag; proto3 zeros are left out when skipZero.
void EncodeValue(Codec& c, ByteBuffer& out, const Field* f, int idx, bool skipZero, int type) {
    lua_State* L = c.L;
    switch (f->kind) {
    case FieldType::Message:
    case FieldType::Group: EncodeNested(c, out, f, idx, type); return;
    case FieldType::String:
    case FieldType::Bytes: {
        if (type != LUA_TSTRING) WrongKind(c, f, "string", idx);
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        if (skipZero && len == 0) return;
        AppendVarint(L, out, Tag(f, kWireBytes));
        AppendVarint(L, out, len);
        AppendBytes(L, out, s, len);
        return;
    }
    default: {
        const std::uint64_t bits = ScalarBitsHooked(c, f, idx);
        if (skipZero && bits == 0) return;
        AppendVarint(L, out, Tag(f, WireTypeOf(f->kind)));
        WriteScalar(c, out, f, bits);
    }
    }
}

void EncodeEntry(Codec& c, ByteBuffer& out, const Field* f, const Field* key, const Field* value, int keyIdx,
                 int valueIdx) {
    AppendVarint(c.L, out, Tag(f, kWireBytes));
    const std::size_t start = BeginLength(c.L, out);
    EncodeValue(c, out, key, keyIdx, false, lua_type(c.L, keyIdx));
    EncodeValue(c, out, value, valueIdx, false, lua_type(c.L, valueIdx));
    EndLength(c.L, out, start);
}

// Map entries are written in key order: booleans (false first), then numbers, then strings
// (byte-wise), so equal tables give equal bytes in every process.
struct MapKey {
    int type;         // Lua type of the key
    int slot;         // where the key is kept: a stack index, or an index into the key table
    bool integer;     // numbers: held in i, else in d
    lua_Integer i;    // integers and booleans
    double d;
    const char* s;    // strings (kept alive by the slot)
    std::size_t len;
};

void ReadKey(lua_State* L, int idx, int slot, MapKey& k) {
    k = MapKey{lua_type(L, idx), slot, false, 0, 0.0, nullptr, 0};
    switch (k.type) {
    case LUA_TNUMBER:
        k.integer = lua_isinteger(L, idx) != 0;
        if (k.integer)
            k.i = lua_tointeger(L, idx);
        else
            k.d = lua_tonumber(L, idx);
        break;
    case LUA_TSTRING: k.s = lua_tolstring(L, idx, &k.len); break;
    case LUA_TBOOLEAN: k.i = lua_toboolean(L, idx); break;
    default: break;  // not a valid key: encoding it raises
    }
}

bool KeyLess(const MapKey& a, const MapKey& b) {
    if (a.type != b.type) return a.type < b.type;
    switch (a.type) {
    case LUA_TNUMBER:
        // Float keys are never integral (Lua stores those as integers), so a mixed pair
        // is never equal and the double comparison orders it right.
        if (a.integer && b.integer) return a.i < b.i;
        return (a.integer ? static_cast<double>(a.i) : a.d) < (b.integer ? static_cast<double>(b.i) : b.d);
    case LUA_TSTRING: {
        const int r = std::memcmp(a.s, b.s, std::min(a.len, b.len));
        return r != 0 ? r < 0 : a.len < b.len;
    }
    case LUA_TBOOLEAN: return a.i < b.i;
    default: return false;
    }
}

// Maps up to this size keep their keys on the Lua stack; larger ones in a key table.
constexpr int kStackKeys = 32;

// Writes the entries in key order. keyTable 0: each key is at its slot on the stack with its
// value above it; else keys are in keyTable and values are read from the map.
void EncodeEntries(Codec& c, ByteBuffer& out, const Field* f, int map, MapKey* keys, std::size_t n, int keyTable) {
    lua_State* L = c.L;
    const Field* key = f->type->FindField(std::uint64_t{1});
    const Field* value = f->type->FindField(std::uint64_t{2});
    std::sort(keys, keys + n, KeyLess);
    for (std::size_t i = 0; i < n; ++i) {
        if (keyTable == 0) {
            EncodeEntry(c, out, f, key, value, keys[i].slot, keys[i].slot + 1);
            continue;
        }
        lua_rawgeti(L, keyTable, keys[i].slot);
        lua_pushvalue(L, -1);
        lua_rawget(L, map);
        const int top = lua_gettop(L);
        EncodeEntry(c, out, f, key, value, top - 1, top);
        lua_pop(L, 2);
    }
}

void EncodeMap(Codec& c, ByteBuffer& out, const Field* f, int map) {
    lua_State* L = c.L;
    if (f->type->FindField(std::uint64_t{1}) == nullptr || f->type->FindField(std::uint64_t{2}) == nullptr) return;
    const int base = lua_gettop(L);
    luaL_checkstack(L, 2 * kStackKeys + 8, "pb: map");
    MapKey small[kStackKeys];
    std::size_t n = 0;
    bool large = false;
    lua_pushnil(L);
    while (lua_next(L, map) != 0) {  // each key and value stay on the stack below the next key
        if (n == kStackKeys) {
            large = true;
            break;
        }
        ReadKey(L, -2, lua_gettop(L) - 1, small[n++]);
        lua_pushvalue(L, -2);
    }
    if (!large) {
        EncodeEntries(c, out, f, map, small, n, 0);
        lua_settop(L, base);
        return;
    }
    lua_settop(L, base);
    lua_newtable(L);
    const int keyTable = lua_gettop(L);
    lua_Integer count = 0;
    lua_pushnil(L);
    while (lua_next(L, map) != 0) {
        lua_pop(L, 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, keyTable, ++count);
    }
    if (count > INT_MAX) RaiseEncode(c, "map too large for field '%s'", f->name.c_str());
    auto* keys = static_cast<MapKey*>(lua_newuserdatauv(L, sizeof(MapKey) * static_cast<std::size_t>(count), 0));
    for (lua_Integer i = 1; i <= count; ++i) {
        lua_rawgeti(L, keyTable, i);
        ReadKey(L, -1, static_cast<int>(i), keys[i - 1]);
        lua_pop(L, 1);
    }
    EncodeEntries(c, out, f, map, keys, static_cast<std::size_t>(count), keyTable);
    lua_settop(L, base);
}

void EncodePacked(Codec& c, ByteBuffer& out, const Field* f, int array) {
    lua_State* L = c.L;
    // Taken before the tag, so that an array found to be empty can be rolled back completely.
    const std::size_t mark = out.size;
    AppendVarint(L, out, Tag(f, kWireBytes));
    const std::size_t start = BeginLength(L, out);
    lua_Integer i = 1;
    // Stops at the first nil, so elements after a hole are not written. For field 4, {1, 300}
    // gives tag 0x22, length 3, then 01 AC 02; zeros inside the array are kept.
    for (; lua_rawgeti(L, array, i) != LUA_TNIL; ++i) {
        WriteScalar(c, out, f, ScalarBitsHooked(c, f, -1));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    if (i == 1)
        out.size = mark;  // an empty packed field is not written at all
    else
        EndLength(L, out, start);
}

void EncodeField(Codec& c, ByteBuffer& out, const Type* owner, const Field* f, int idx, int type) {
    lua_State* L = c.L;
    if (!f->repeated) {
        EncodeValue(c, out, f, idx, owner->proto3 && f->oneof == 0 && !c.opt.encodeDefaultValues, type);
        return;
    }
    if (type != LUA_TTABLE) WrongKind(c, f, "table", idx);
    if (f->IsMap()) {
        EncodeMap(c, out, f, idx);
    } else if (f->packed) {
        EncodePacked(c, out, f, idx);
    } else {
        const int item = idx + 1;  // where each element is pushed (idx is the top)
        for (lua_Integer i = 1;; ++i) {
            const int itemType = lua_rawgeti(L, idx, i);
            if (itemType == LUA_TNIL) break;
            EncodeValue(c, out, f, item, false, itemType);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
}

}  // namespace

void EncodeMessage(Codec& c, ByteBuffer& out, const Type* t, int tableIdx) {
    lua_State* L = c.L;
    const int table = lua_absindex(L, tableIdx);
    if (++c.depth > kMaxNesting) RaiseEncode(c, "message nesting too deep (a table that contains itself?)");
    // Each field's value stays on the stack until the message is done (one pop at the end).
    const int base = lua_gettop(L);
    luaL_checkstack(L, static_cast<int>(t->Fields().size()) + 16, "pb: nesting");
    // Field-number order, so the bytes do not depend on the table's history.
    for (const auto& field : t->Fields()) {
        const Field* f = field.get();
        if (f->Dead()) continue;
        PushFieldName(c, f);
        const int type = lua_rawget(L, table);
        if (type != LUA_TNIL) EncodeField(c, out, t, f, lua_gettop(L), type);
    }
    lua_settop(L, base);
    --c.depth;
}

}  // namespace Orvane::Pb

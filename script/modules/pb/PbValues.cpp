/*
 * Converts between Lua values and the 64-bit patterns or doubles of protobuf numbers. On the way
 * in, ToInteger tries Lua's own conversion first, then range checks on floats or the "#" parser;
 * on the way out, PushInt64 writes text in the form ParseHashInteger reads. Signed and unsigned
 * values share one uint64_t, so the caller must know the signedness.
 */
#include "script/modules/pb/PbValues.h"

#include <cmath>

namespace Orvane::Pb {

namespace {

constexpr double kTwo63 = 9223372036854775808.0;
constexpr double kTwo64 = 18446744073709551616.0;

NumberStatus FromNumber(lua_State* L, int idx, std::uint64_t& out) {
    lua_Integer i = 0;
    if (lua_isinteger(L, idx)) {
        i = lua_tointeger(L, idx);
        out = static_cast<std::uint64_t>(i);
        return NumberStatus::Ok;
    }
    const double d = lua_tonumber(L, idx);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused along
    // with the infinities.
    if (!(d >= -kTwo63 && d < kTwo64) || std::floor(d) != d) return NumberStatus::NotIntegral;
    // Converting a negative double straight to an unsigned type is undefined, so -1.0 goes through
    // int64_t and becomes 2^64 - 1. Values from 2^63 up do not fit int64_t and convert directly.
    out = d >= kTwo63 ? static_cast<std::uint64_t>(d) : static_cast<std::uint64_t>(static_cast<std::int64_t>(d));
    return NumberStatus::Ok;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool ParseHashInteger(const char* s, std::size_t len, std::uint64_t& out) {
    std::size_t i = 0;
    if (i == len || s[i++] != '#') return false;
    bool negative = false;
    if (i < len && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    unsigned base = 10;
    if (i + 1 < len && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == len) return false;
    std::uint64_t value = 0;
    for (; i < len; ++i) {
        const int digit = HexDigit(s[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
        // Tests for overflow before multiplying: after 1844674407370955161 the decimal digit 5
        // gives 2^64 - 1 and is accepted, while 6 is refused.
        if (value > (UINT64_MAX - static_cast<unsigned>(digit)) / base) return false;
        value = value * base + static_cast<unsigned>(digit);
    }
    out = negative ? 0 - value : value;
    return true;
}

NumberStatus ToInteger(lua_State* L, int idx, std::uint64_t& out) {
    int exact = 0;  // fast path: integers, integral floats and numeric strings within int64
    const lua_Integer i = lua_tointegerx(L, idx, &exact);
    if (exact) {
        out = static_cast<std::uint64_t>(i);
        return NumberStatus::Ok;
    }
    switch (lua_type(L, idx)) {
    case LUA_TNUMBER: return FromNumber(L, idx, out);
    case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        if (len > 0 && s[0] == '#') return ParseHashInteger(s, len, out) ? NumberStatus::Ok : NumberStatus::NotNumber;
        if (lua_stringtonumber(L, s) != len + 1) return NumberStatus::NotNumber;
        const NumberStatus status = FromNumber(L, -1, out);
        lua_pop(L, 1);
        return status;
    }
    default: return NumberStatus::NotNumber;
    }
}

bool ToDouble(lua_State* L, int idx, double& out) {
    switch (lua_type(L, idx)) {
    case LUA_TNUMBER: out = lua_tonumber(L, idx); return true;
    case LUA_TSTRING: {
        std::size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        if (lua_stringtonumber(L, s) != len + 1) return false;
        out = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return true;
    }
    default: return false;
    }
}

void PushInt64(lua_State* L, std::uint64_t bits, bool isUnsigned, Int64Mode mode) {
    const auto value = static_cast<std::int64_t>(bits);
    const bool outside = isUnsigned ? bits > UINT32_MAX : (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX));
    if (mode == Int64Mode::Number || !outside) {
        // An unsigned value from 2^63 up appears negative in Number mode: 2^64 - 1 is pushed as
        // -1.
        lua_pushinteger(L, static_cast<lua_Integer>(value));
        return;
    }
    char text[32];
    // Filled from the end, since digits come out lowest first. The longest text takes 21 of the 32
    // bytes.
    char* p = text + sizeof text;
    const bool negative = !isUnsigned && value < 0;
    // Unsigned negation also covers INT64_MIN, whose magnitude 2^63 has no int64_t form.
    std::uint64_t magnitude = negative ? 0 - bits : bits;
    if (mode == Int64Mode::String) {
        do *--p = static_cast<char>('0' + magnitude % 10);
        while ((magnitude /= 10) != 0);
    } else {
        do *--p = "0123456789ABCDEF"[magnitude & 0xF];
        while ((magnitude >>= 4) != 0);
        *--p = 'x';
        *--p = '0';
    }
    if (negative) *--p = '-';
    *--p = '#';
    lua_pushlstring(L, p, static_cast<std::size_t>(text + sizeof text - p));
}

}  // namespace Orvane::Pb

#include "script/modules/luajson/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace Orvane::LuaRapidJson {

bool FloatAsInteger(lua_Number d, lua_Integer& out) {
    // 2^63 is exact as a double; the range test also rejects NaN.
    constexpr lua_Number kTwo63 = 9223372036854775808.0;
    if (!(d >= -kTwo63 && d < kTwo63) || std::floor(d) != d) return false;
    out = static_cast<lua_Integer>(d);
    return true;
}

std::size_t FormatFloat(lua_Number d, char (&out)[kFloatTextMax]) {
    // std::to_chars gives the shortest round-trip digits; only their layout is ours.
    char sci[kFloatTextMax];
    const auto result = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
    const char* p = sci;
    const char* const end = result.ptr;

    char* o = out;
    if (*p == '-') {
        *o++ = '-';
        ++p;
    }
    char digits[20] = {};
    int count = 0;
    for (; p != end && *p != 'e'; ++p)
        if (*p != '.') digits[count++] = *p;
    int exponent = 0;  // value = d.ddd x 10^exponent
    if (p != end) {
        ++p;  // 'e'
        if (*p == '+') ++p;
        std::from_chars(p, end, exponent);
    }

    if (exponent >= -6 && exponent < count - 1) {
        // Fixed notation; the value is not integral here, so there is a fractional part.
        if (exponent < 0) {
            *o++ = '0';
            *o++ = '.';
            for (int i = -1; i > exponent; --i) *o++ = '0';
            std::memcpy(o, digits, static_cast<std::size_t>(count));
            o += count;
        } else {
            std::memcpy(o, digits, static_cast<std::size_t>(exponent + 1));
            o += exponent + 1;
            *o++ = '.';
            std::memcpy(o, digits + exponent + 1, static_cast<std::size_t>(count - exponent - 1));
            o += count - exponent - 1;
        }
    } else {
        *o++ = digits[0];
        if (count > 1) {
            *o++ = '.';
            std::memcpy(o, digits + 1, static_cast<std::size_t>(count - 1));
            o += count - 1;
        }
        *o++ = 'e';
        o = std::to_chars(o, out + kFloatTextMax, exponent).ptr;
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace Orvane::LuaRapidJson

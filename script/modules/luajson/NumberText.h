#pragma once
// How Lua floats are written as JSON numbers.
//
// A float with an integral value in the 64-bit integer range is written as that integer
// (3.0 -> "3"). Any other finite float is written with the fewest significant digits that
// read back to exactly the same double, in fixed notation ("0.5", "123.25", "0.000001"), or with
// an exponent when it is below 1e-6 in magnitude or beyond the 64-bit range ("1.5e-7",
// "1e20", "-9.223372036854776e18"; no '+' and no leading zeros in the exponent).
#include <lua.hpp>

#include <cstddef>

namespace Orvane::LuaRapidJson {

/// Longest text FormatFloat writes (sign, 17 digits, point, zeros of 1e-6, exponent).
constexpr std::size_t kFloatTextMax = 32;

/// True, with the integer in `out`, when `d` is integral and -2^63 <= d < 2^63.
bool FloatAsInteger(lua_Number d, lua_Integer& out);

/// Writes the text of a finite `d` that FloatAsInteger rejects; returns its length.
std::size_t FormatFloat(lua_Number d, char (&out)[kFloatTextMax]);

}  // namespace Orvane::LuaRapidJson

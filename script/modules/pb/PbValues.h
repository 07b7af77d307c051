#pragma once
// Conversions between Lua values and protobuf numbers shared by pb.encode/decode and the
// buffer/slice formats: integers given as numbers, numeric strings or "#"-strings, and
// 64-bit values pushed as integers or "#"-strings by the int64 option.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>

#include "script/modules/pb/PbState.h"

namespace Orvane::Pb {

enum class NumberStatus { Ok, NotNumber, NotIntegral };

/// The value at `idx` as 64 bits: a Lua integer, a float with an integral value in
/// [-2^63, 2^64) (values from 2^63 wrap), a numeric string, or a "#"-string ("#-12",
/// "#0x1F"). Never raises.
NumberStatus ToInteger(lua_State* L, int idx, std::uint64_t& out);
/// A number or a numeric string as a double. Never raises.
bool ToDouble(lua_State* L, int idx, double& out);
/// "#" [sign] (decimal | 0x hex), at most 2^64 - 1 in magnitude; a minus sign wraps.
bool ParseHashInteger(const char* s, std::size_t len, std::uint64_t& out);

/// Pushes a 64-bit value: an integer in Number mode or inside [INT32_MIN, UINT32_MAX],
/// else "#<decimal>" or "#0x<HEX>" (negative only when signed).
void PushInt64(lua_State* L, std::uint64_t bits, bool isUnsigned, Int64Mode mode);

}  // namespace Orvane::Pb

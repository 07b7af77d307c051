// pb.conv: the integer and float conversions of the wire format.
//   encode_int32(n)  / decode_int32(n)    the 32-bit pattern of n read as signed (-1 and
//   encode_uint32(n) / decode_uint32(n)   4294967295 both give -1)
//   encode_sint32(n) / decode_sint32(n)   32-bit zigzag; the result read as signed 32-bit
//   encode_sint64(n) / decode_sint64(n)   64-bit zigzag (Lua integers wrap)
//   encode_float(x)  / decode_float(n)    float <-> its 32 bits (unsigned)
//   encode_double(x) / decode_double(n)   double <-> its 64 bits
// Integer arguments may be numbers, numeric strings or "#"-strings. 64-bit results follow the
// int64 option as decoded values do ("#"-strings outside the 32-bit range in the string modes).
#include "script/modules/pb/LuaPb.h"
#include "script/modules/pb/PbState.h"
#include "script/modules/pb/PbValues.h"
#include "script/modules/pb/PbWire.h"

#include <cfloat>
#include <cmath>

namespace Orvane::Pb {

namespace {

std::uint64_t IntegerArg(lua_State* L, int arg) {
    std::uint64_t v = 0;
    switch (ToInteger(L, arg, v)) {
    case NumberStatus::Ok: return v;
    case NumberStatus::NotIntegral: luaL_argerror(L, arg, "number has no integer representation"); break;
    case NumberStatus::NotNumber: luaL_typeerror(L, arg, "number"); break;
    }
    return 0;
}

double NumberArg(lua_State* L, int arg) {
    double d = 0;
    if (!ToDouble(L, arg, d)) luaL_typeerror(L, arg, "number");
    return d;
}

int PushInteger(lua_State* L, std::uint64_t bits) {
    lua_pushinteger(L, static_cast<lua_Integer>(bits));
    return 1;
}

// A 32-bit result, read as signed.
int PushInt32(lua_State* L, std::uint32_t bits) {
    lua_pushinteger(L, static_cast<std::int32_t>(bits));
    return 1;
}

// A 64-bit result in the form the int64 option gives decoded values.
int PushInt64Result(lua_State* L, std::uint64_t bits) {
    const Int64Mode mode = CurrentInt64Mode(L);
    PushInt64(L, bits, false, mode);
    return 1;
}

std::uint32_t Low32(lua_State* L, int arg) { return static_cast<std::uint32_t>(IntegerArg(L, arg)); }

int Int32(lua_State* L) { return PushInt32(L, Low32(L, 1)); }
int EncodeSInt32(lua_State* L) { return PushInt32(L, ZigZag32(static_cast<std::int32_t>(Low32(L, 1)))); }
int DecodeSInt32(lua_State* L) { return PushInt32(L, static_cast<std::uint32_t>(UnZigZag32(Low32(L, 1)))); }
int EncodeSInt64(lua_State* L) { return PushInt64Result(L, ZigZag64(static_cast<std::int64_t>(IntegerArg(L, 1)))); }
int DecodeSInt64(lua_State* L) { return PushInt64Result(L, static_cast<std::uint64_t>(UnZigZag64(IntegerArg(L, 1)))); }
int EncodeFloat(lua_State* L) {
    double d = NumberArg(L, 1);
    if (d > FLT_MAX) d = HUGE_VAL;
    if (d < -FLT_MAX) d = -HUGE_VAL;
    return PushInteger(L, FloatBits(static_cast<float>(d)));
}
int DecodeFloat(lua_State* L) {
    lua_pushnumber(L, BitsFloat(static_cast<std::uint32_t>(IntegerArg(L, 1))));
    return 1;
}
int EncodeDouble(lua_State* L) { return PushInt64Result(L, DoubleBits(NumberArg(L, 1))); }
int DecodeDouble(lua_State* L) {
    lua_pushnumber(L, BitsDouble(IntegerArg(L, 1)));
    return 1;
}

}  // namespace

}  // namespace Orvane::Pb

extern "C" int luaopen_pb_conv(lua_State* L) {
    using namespace Orvane::Pb;
    const luaL_Reg functions[] = {
        {"encode_int32", Int32},         {"decode_int32", Int32},         {"encode_uint32", Int32},
        {"decode_uint32", Int32},        {"encode_sint32", EncodeSInt32}, {"decode_sint32", DecodeSInt32},
        {"encode_sint64", EncodeSInt64}, {"decode_sint64", DecodeSInt64}, {"encode_float", EncodeFloat},
        {"decode_float", DecodeFloat},   {"encode_double", EncodeDouble}, {"decode_double", DecodeDouble},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    return 1;
}

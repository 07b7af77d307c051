#include "script/modules/pb/PbFormat.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "script/modules/pb/PbModule.h"
#include "script/modules/pb/PbValues.h"
#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

namespace {

constexpr int kMaxSections = 32;

std::uint64_t FormatIntegerArg(lua_State* L, int arg) {
    std::uint64_t v = 0;
    switch (ToInteger(L, arg, v)) {
    case NumberStatus::Ok: return v;
    case NumberStatus::NotIntegral: luaL_argerror(L, arg, "number has no integer representation"); break;
    case NumberStatus::NotNumber: luaL_typeerror(L, arg, "number"); break;
    }
    return 0;
}

std::uint32_t Integer32Arg(lua_State* L, int arg) {
    const auto v = static_cast<std::int64_t>(FormatIntegerArg(L, arg));
    if (v < INT32_MIN || v > static_cast<std::int64_t>(UINT32_MAX)) luaL_argerror(L, arg, "number out of 32-bit range");
    return static_cast<std::uint32_t>(v);
}

double FormatNumberArg(lua_State* L, int arg) {
    double d = 0;
    if (!ToDouble(L, arg, d)) luaL_typeerror(L, arg, "number");
    return d;
}

float FloatArg(lua_State* L, int arg) {
    double d = FormatNumberArg(L, arg);
    if (d > FLT_MAX) d = HUGE_VAL;
    if (d < -FLT_MAX) d = -HUGE_VAL;
    return static_cast<float>(d);
}

[[noreturn]] void RaiseAt(lua_State* L, const char* what, std::size_t pos) {
    luaL_error(L, "invalid %s value at offset %I", what, static_cast<lua_Integer>(pos) + 1);
    std::abort();
}

}  // namespace

void PackFormat(lua_State* L, ByteBuffer& out, const char* fmt, int arg) {
    std::size_t sections[kMaxSections];
    int open = 0;
    for (; *fmt != '\0'; ++fmt) {
        const char letter = *fmt;
        if (letter == ' ') continue;
        if (letter == '(') {
            if (open == kMaxSections) luaL_error(L, "too many nested '(' in format");
            sections[open++] = BeginLength(L, out);
            continue;
        }
        if (letter == ')') {
            if (open == 0) luaL_error(L, "unmatched ')' in format");
            EndLength(L, out, sections[--open]);
            continue;
        }
        const int a = arg++;
        if (letter == '#') {  // the bytes from position n (1-based) on become a length-delimited value
            const lua_Integer n = luaL_checkinteger(L, a);
            if (n < 1 || n > static_cast<lua_Integer>(out.size) + 1) luaL_argerror(L, a, "position out of range");
            const auto start = static_cast<std::size_t>(n - 1);
            const std::size_t len = out.size - start;
            char prefix[10];
            const std::size_t width = WriteVarint(prefix, len);
            Reserve(L, out, width);
            std::memmove(out.data + start + width, out.data + start, len);
            std::memcpy(out.data + start, prefix, width);
            out.size += width;
            continue;
        }
        switch (letter) {
        case 'v':
        case 'I':
        case 'U': AppendVarint(L, out, FormatIntegerArg(L, a)); break;
        case 'i': AppendVarint(L, out, static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(Integer32Arg(L, a))))); break;
        case 'u': AppendVarint(L, out, Integer32Arg(L, a)); break;
        case 'j': AppendVarint(L, out, ZigZag32(static_cast<std::int32_t>(Integer32Arg(L, a)))); break;
        case 'J': AppendVarint(L, out, ZigZag64(static_cast<std::int64_t>(FormatIntegerArg(L, a)))); break;
        case 'b': AppendVarint(L, out, lua_toboolean(L, a) ? 1 : 0); break;
        case 'd':
        case 'x':
        case 'y': AppendFixed32(L, out, Integer32Arg(L, a)); break;
        case 'q':
        case 'X':
        case 'Y': AppendFixed64(L, out, FormatIntegerArg(L, a)); break;
        case 'f': AppendFixed32(L, out, FloatBits(FloatArg(L, a))); break;
        case 'F': AppendFixed64(L, out, DoubleBits(FormatNumberArg(L, a))); break;
        case 's':
        case 'c': {
            std::size_t len = 0;
            const char* p = PushBytesArg(L, a, &len);
            if (letter == 's') AppendVarint(L, out, len);
            AppendBytes(L, out, p, len);
            lua_pop(L, 1);
            break;
        }
        default: luaL_error(L, "invalid format letter '%c'", letter);
        }
    }
    if (open != 0) luaL_error(L, "unmatched '(' in format");
}

int UnpackFormat(lua_State* L, LuaSlice& s, const char* fmt, int arg, Int64Mode mode) {
    int pushed = 0;
    for (; *fmt != '\0'; ++fmt) {
        const char letter = *fmt;
        if (letter == ' ') continue;
        luaL_checkstack(L, 1, "pb: too many results");
        SliceView& view = s.views[s.depth - 1];
        const char* const begin = s.data != nullptr ? s.data : "";
        const char* p = begin + view.pos;
        const char* const end = begin + view.end;
        std::uint64_t v64 = 0;
        std::uint32_t v32 = 0;
        if (p == end && std::strchr("viujbIJUdxyfqXYFs", letter) != nullptr) {
            lua_pushnil(L);  // nothing left: loops like `while s:unpack "v" do` end here
            ++pushed;
            continue;
        }
        switch (letter) {
        case '@': lua_pushinteger(L, static_cast<lua_Integer>(view.pos - view.start) + 1); ++pushed; continue;
        case '*':
        case '+': {
            const lua_Integer n = luaL_checkinteger(L, arg++);
            const auto length = static_cast<lua_Integer>(view.end - view.start);
            lua_Integer at = static_cast<lua_Integer>(view.pos - view.start);  // 0-based
            if (letter == '+')
                at = n > length - at ? length : n < -at ? 0 : at + n;  // clamped without overflow
            else
                at = n >= 0 ? n - 1 : length + n + 1;
            if (at < 0) at = 0;
            if (at > length) at = length;
            view.pos = view.start + static_cast<std::size_t>(at);
            continue;
        }
        case 'v':
        case 'i':
        case 'u':
        case 'j':
        case 'b':
        case 'I':
        case 'J':
        case 'U':
            if (!ReadVarint(p, end, v64)) RaiseAt(L, "varint", view.pos);
            if (letter == 'v' || letter == 'I') PushInt64(L, v64, false, mode);
            else if (letter == 'U') PushInt64(L, v64, true, mode);
            else if (letter == 'J') PushInt64(L, static_cast<std::uint64_t>(UnZigZag64(v64)), false, mode);
            else if (letter == 'i') lua_pushinteger(L, static_cast<std::int32_t>(v64));
            else if (letter == 'u') lua_pushinteger(L, static_cast<std::uint32_t>(v64));
            else if (letter == 'j') lua_pushinteger(L, UnZigZag32(static_cast<std::uint32_t>(v64)));
            else lua_pushboolean(L, v64 != 0);
            break;
        case 'd':
        case 'x':
        case 'y':
        case 'f':
            if (!ReadFixed32(p, end, v32)) RaiseAt(L, "fixed32", view.pos);
            if (letter == 'y') lua_pushinteger(L, static_cast<std::int32_t>(v32));
            else if (letter == 'f') lua_pushnumber(L, BitsFloat(v32));
            else lua_pushinteger(L, v32);
            break;
        case 'q':
        case 'X':
        case 'Y':
        case 'F':
            if (!ReadFixed64(p, end, v64)) RaiseAt(L, "fixed64", view.pos);
            if (letter == 'F') lua_pushnumber(L, BitsDouble(v64));
            else PushInt64(L, v64, letter == 'X', mode);
            break;
        case 's': {
            if (!ReadVarint(p, end, v64)) RaiseAt(L, "bytes length", view.pos);
            if (v64 > static_cast<std::uint64_t>(end - p))
                luaL_error(L, "un-finished bytes (len %I at offset %I)",
                           v64 > (std::uint64_t{1} << 62) ? lua_Integer{-1} : static_cast<lua_Integer>(v64),
                           static_cast<lua_Integer>(view.pos) + 1);
            lua_pushlstring(L, p, static_cast<std::size_t>(v64));
            p += v64;
            break;
        }
        case 'c': {
            const lua_Integer n = luaL_checkinteger(L, arg++);
            if (n < 0 || n > end - p)
                luaL_error(L, "not enough bytes (%I wanted at offset %I)", n, static_cast<lua_Integer>(view.pos) + 1);
            lua_pushlstring(L, p, static_cast<std::size_t>(n));
            p += n;
            break;
        }
        default: luaL_error(L, "invalid format letter '%c'", letter);
        }
        view.pos = static_cast<std::size_t>(p - begin);
        ++pushed;
    }
    return pushed;
}

}  // namespace Orvane::Pb

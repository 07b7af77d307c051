#pragma once
// A growable byte array in memory from the Lua state's allocator. It is plain data (no
// destructor), so it may live in a userdata and in frames that a Lua error unwinds; failure
// to grow raises a Lua memory error instead of throwing.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "script/modules/pb/PbWire.h"

namespace Orvane::Pb {

struct ByteBuffer {
    char* data = nullptr;
    std::size_t size = 0;
    std::size_t capacity = 0;
};

/// Grows `b` so that `extra` more bytes fit; returns the write position (b.data + b.size).
char* GrowBuffer(lua_State* L, ByteBuffer& b, std::size_t extra);
/// Releases the memory (the buffer becomes empty).
void FreeBuffer(lua_State* L, ByteBuffer& b);

inline char* Reserve(lua_State* L, ByteBuffer& b, std::size_t extra) {
    if (b.capacity - b.size >= extra) return b.data + b.size;
    return GrowBuffer(L, b, extra);
}

inline void AppendBytes(lua_State* L, ByteBuffer& b, const char* p, std::size_t n) {
    if (n == 0) return;
    char* out = Reserve(L, b, n);
    std::memcpy(out, p, n);
    b.size += n;
}

inline void AppendByte(lua_State* L, ByteBuffer& b, char c) {
    *Reserve(L, b, 1) = c;
    ++b.size;
}

inline void AppendVarint(lua_State* L, ByteBuffer& b, std::uint64_t v) {
    char* out = Reserve(L, b, 10);
    b.size += WriteVarint(out, v);
}

inline void AppendFixed32(lua_State* L, ByteBuffer& b, std::uint32_t v) {
    WriteFixed32(Reserve(L, b, 4), v);
    b.size += 4;
}

inline void AppendFixed64(lua_State* L, ByteBuffer& b, std::uint64_t v) {
    WriteFixed64(Reserve(L, b, 8), v);
    b.size += 8;
}

/// Length-prefixed sections: Begin leaves one byte for the length, End writes the length
/// of what was appended since (moving the bytes when the length needs more than one byte).
inline std::size_t BeginLength(lua_State* L, ByteBuffer& b) {
    AppendByte(L, b, 0);
    return b.size;
}
void EndLength(lua_State* L, ByteBuffer& b, std::size_t start);

}  // namespace Orvane::Pb

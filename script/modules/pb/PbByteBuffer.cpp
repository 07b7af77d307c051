/*
 * Grows, frees and length-prefixes byte buffers through the Lua state's own allocator.
 */
#include "script/modules/pb/PbByteBuffer.h"

namespace Orvane::Pb {

char* GrowBuffer(lua_State* L, ByteBuffer& b, std::size_t extra) {
    if (extra > SIZE_MAX / 2 - b.size) luaL_error(L, "buffer too large");
    // Capacity doubles from at least 64: with 60 of 64 bytes used, 100 more lead to 256. The check
    // above keeps the doubling from overflowing.
    std::size_t capacity = b.capacity < 64 ? 64 : b.capacity;
    while (capacity - b.size < extra) capacity *= 2;
    void* ud = nullptr;
    const lua_Alloc alloc = lua_getallocf(L, &ud);
    void* grown = alloc(ud, b.data, b.capacity, capacity);
    // A failed allocation leaves the old block and b as they were.
    if (grown == nullptr) luaL_error(L, "not enough memory");
    b.data = static_cast<char*>(grown);
    b.capacity = capacity;
    return b.data + b.size;
}

void FreeBuffer(lua_State* L, ByteBuffer& b) {
    if (b.data != nullptr) {
        void* ud = nullptr;
        const lua_Alloc alloc = lua_getallocf(L, &ud);
        alloc(ud, b.data, b.capacity, 0);
    }
    b = ByteBuffer{};
}

void EndLength(lua_State* L, ByteBuffer& b, std::size_t start) {
    const std::size_t len = b.size - start;
    const std::size_t width = VarintSize(len);
    // BeginLength left one byte. A length of 300 takes two, so the payload moves up by one.
    if (width > 1) {
        Reserve(L, b, width - 1);
        std::memmove(b.data + start + width - 1, b.data + start, len);
        b.size += width - 1;
    }
    WriteVarint(b.data + start - 1, len);
}

}  // namespace Orvane::Pb

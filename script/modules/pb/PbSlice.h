#pragma once
// pb.slice objects ("pb.Slice" userdata): a read cursor over a string with a stack of
// nested views (entering a length-delimited value makes it the current view).
#include <lua.hpp>

#include <cstddef>

namespace Orvane::Pb {

inline constexpr const char* kSliceMetatable = "pb.Slice";

/// Offsets into the source string; pos is the cursor, [start, end) the view.
struct SliceView {
    std::size_t start = 0;
    std::size_t pos = 0;
    std::size_t end = 0;
};

struct LuaSlice {
    const char* data = nullptr;   // the source string, kept alive by user value 1
    std::size_t size = 0;
    SliceView* views = nullptr;   // views[depth - 1] is current (Lua allocator memory)
    int depth = 0;
    int capacity = 0;
};

void RegisterSliceType(lua_State* L);
LuaSlice* TestSlice(lua_State* L, int idx);
/// Pushes the slice's source string (or an empty string) to keep its bytes alive.
void PushSliceSource(lua_State* L, int idx);

}  // namespace Orvane::Pb

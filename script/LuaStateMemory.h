#pragma once
// Lua states whose memory comes from a pooling allocator.
//
// A decode or a frame of script work makes and frees thousands of small blocks (tables, their
// parts, strings, closures). The C library's allocator keeps only a few freed blocks per size
// at hand and otherwise sorts them back into its bins (and consolidates them before larger
// requests), which costs more than the Lua work itself. Here blocks of up to 512 bytes come from
// free lists per 16-byte size class, carved from 64 KB slabs, and freed blocks go back on their
// list; larger blocks go to the C library. Freed small blocks are kept for reuse until the
// state closes (its memory stays at the peak of its small blocks). One state uses its pool from
// one thread at a time, as every Lua state. Under AddressSanitizer the pool stays on, with free
// blocks, the unused rest of each slab and a 16-byte redzone after every block poisoned.
//
// Otherwise the state is what luaL_newstate makes: the same panic message, warnings off until
// "@on". The pool is freed when the state is closed (lua_close frees its last block).
#include <lua.hpp>

#include <cstddef>

namespace Orvane {

/// A new state with a pooled allocator, or null when out of memory.
lua_State* NewPooledLuaState();

/// Bytes a pooled state holds from the C library (slabs, free blocks in them included, and the
/// blocks above 512 bytes); 0 for a state with another allocator.
std::size_t PooledLuaStateBytes(lua_State* L);

}  // namespace Orvane

// The pooled state keeps every value intact through growth, shrinking and collection: blocks
// move between size classes and across the pooled/large boundary as tables and strings grow.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>

#include "script/LuaStateMemory.h"

namespace {

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

TEST(LuaStateMemoryTest, ValuesSurviveGrowthAcrossSizeClassesAndCollections) {
    std::unique_ptr<lua_State, StateCloser> state(Orvane::NewPooledLuaState());
    ASSERT_NE(state, nullptr);
    lua_State* L = state.get();
    luaL_openlibs(L);
    const char* script = R"lua(
        local keep = {}
        for round = 1, 20 do
            local t = {}
            for i = 1, round * 50 do t[i] = ("v" .. i):rep(i % 7 + 1) end      -- array part grows past 512 bytes
            local h = {}
            for i = 1, round * 20 do h["k" .. i] = {i, tostring(i)} end          -- hash part grows, small tables
            local big = ("x"):rep(round * 300)                                   -- strings on both sides of 512
            keep[round] = {t = t, h = h, big = big}
            if round % 3 == 0 then keep[round - 1] = nil; collectgarbage() end
        end
        collectgarbage()
        for round, r in pairs(keep) do
            assert(#r.t == round * 50 and r.t[round * 50] == ("v" .. round * 50):rep(round * 50 % 7 + 1))
            assert(r.h["k" .. round * 20][2] == tostring(round * 20) and #r.big == round * 300)
        end
        local s = {}
        for i = 1, 2000 do s[i] = i end
        for i = 2000, 1, -1 do s[i] = nil end                                  -- shrinking on rehash
        collectgarbage()
        warn("@on")                                                            -- warnings as luaL_newstate's
        warn("@off")
        return "ok"
    )lua";
    ASSERT_EQ(luaL_dostring(L, script), LUA_OK) << lua_tostring(L, -1);
    EXPECT_STREQ(lua_tostring(L, -1), "ok");
}

TEST(LuaStateMemoryTest, MemoryErrorsStayCatchable) {
    std::unique_ptr<lua_State, StateCloser> state(Orvane::NewPooledLuaState());
    ASSERT_NE(state, nullptr);
    lua_State* L = state.get();
    luaL_openlibs(L);
    // A request far beyond any machine fails in the allocator and raises a Lua memory error.
    ASSERT_EQ(luaL_dostring(L, "return pcall(string.rep, 'x', 1 << 50)"), LUA_OK) << lua_tostring(L, -1);
    EXPECT_FALSE(lua_toboolean(L, -2));
}

TEST(LuaStateMemoryTest, HeldBytesFollowThePoolsPeak) {
    std::unique_ptr<lua_State, StateCloser> state(Orvane::NewPooledLuaState());
    ASSERT_NE(state, nullptr);
    lua_State* L = state.get();
    luaL_openlibs(L);
    const std::size_t start = Orvane::PooledLuaStateBytes(L);
    EXPECT_GT(start, 0u);
    // Many small tables: slabs are taken; freed, their blocks stay in the pool for reuse.
    ASSERT_EQ(luaL_dostring(L, "t = {} for i = 1, 20000 do t[i] = {i} end"), LUA_OK) << lua_tostring(L, -1);
    const std::size_t peak = Orvane::PooledLuaStateBytes(L);
    EXPECT_GT(peak, start + 20000 * 32);
    ASSERT_EQ(luaL_dostring(L, "t = nil collectgarbage() t = {} for i = 1, 20000 do t[i] = {i} end"), LUA_OK);
    EXPECT_LE(Orvane::PooledLuaStateBytes(L), peak + peak / 4);  // the second round reuses the first's blocks

    std::unique_ptr<lua_State, StateCloser> plain(luaL_newstate());
    EXPECT_EQ(Orvane::PooledLuaStateBytes(plain.get()), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
#define ORVANE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_TEST_ASAN 1
#endif
#endif

#ifdef ORVANE_TEST_ASAN
// Under AddressSanitizer the pool poisons what is not handed out: a freed block and the bytes
// after a block are reported, as they are for the C library's blocks.
TEST(LuaStateMemoryDeathTest, SanitizerSeesIntoThePool) {
    const auto touch = [](std::size_t size, std::size_t at, bool freeFirst) {
        lua_State* L = Orvane::NewPooledLuaState();
        void* ud = nullptr;
        const lua_Alloc alloc = lua_getallocf(L, &ud);
        auto* block = static_cast<volatile char*>(alloc(ud, nullptr, LUA_TTABLE, size));
        block[0] = 1;
        if (freeFirst) alloc(ud, const_cast<char*>(block), size, 0);
        block[at] = 2;
        std::abort();  // not reached under ASan
    };
    EXPECT_DEATH(touch(40, 0, true), "use-after-poison");
    EXPECT_DEATH(touch(40, 40, false), "use-after-poison");
}
#endif

}  // namespace

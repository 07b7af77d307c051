// The script binder against hand-written Lua glue, side by side:
//   - a Lua loop calling ByteBuffer:WriteInt through the binder, beside the same loop calling
//     (a) a plain global lua_CFunction and (b) a hand-written userdata method that checks its
//     receiver with luaL_checkudata;
//   - reading and writing a Vector3 field through the binder beside a hand-written __index /
//     __newindex;
//   - a host callback action(int, string) made from a script function beside a bare lua_pcall
//     of the same function from a registry reference.
// The per_call counter is the time of one call (each benchmark iteration runs kCalls of them).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/math/Vector3.h"
#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeBuilder.h"
#include "net/ByteBuffer.h"
#include "net/NetTypes.h"
#include "script/bind/Binder.h"

namespace {

// Batching makes the one protected call that enters each Lua loop a small share of the measured
// time.
constexpr int kCalls = 1000;

// The host object whose callback field receives a script function. Current is a function-local
// static, so script and benchmarks reach the same instance and it outlives each Lua state.
struct BenchSink {
    std::function<void(int, std::string)> callback;
    static std::shared_ptr<BenchSink>& Current() {
        static std::shared_ptr<BenchSink> sink = std::make_shared<BenchSink>();
        return sink;
    }
};

void RegisterBenchTypes() {
    RegisterNetTypes();
    Engine::Registry& r = Engine::Registry::Instance();
    // Every BenchState calls this function; a false result skips adding the type again.
    if (!r.BeginModule("binder_bench")) return;
    r.Add<BenchSink>("Bench::Sink", Engine::TypeKind::HostClass)
        .ScriptPath("Host.Bench.Sink")
        .StaticProperty("Current", [] { return BenchSink::Current(); })
        .Field("callback", &BenchSink::callback);
}

// ---- the hand-written peers -----------------------------------------------------------------

const char* const kBufferMeta = "bench.ByteBuffer";
// These names are registry keys: creating the metatable, attaching it and checking a receiver must
// all use the same one.
const char* const kVectorMeta = "bench.Vector3";

// The userdata block holds only a pointer to the buffer, hence the double indirection. A wrong
// receiver raises a Lua error inside luaL_checkudata.
int HandWriteInt(lua_State* L) {
    auto* buffer = *static_cast<ByteBuffer**>(luaL_checkudata(L, 1, kBufferMeta));
    buffer->WriteInt(static_cast<int>(luaL_checkinteger(L, 2)));
    return 0;
}

// Frees the buffer that the userdata owns, when Lua collects it or the state closes.
int HandBufferGc(lua_State* L) {
    delete *static_cast<ByteBuffer**>(luaL_checkudata(L, 1, kBufferMeta));
    return 0;
}

int HandNewBuffer(lua_State* L) {
    auto** slot = static_cast<ByteBuffer**>(lua_newuserdatauv(L, sizeof(ByteBuffer*), 0));
    *slot = new ByteBuffer();
    // Attached after the slot is filled, so __gc cannot run on an uninitialised pointer.
    luaL_setmetatable(L, kBufferMeta);
    return 1;
}

// The buffer comes from the closure's upvalue, so there is no receiver to check and the integer is
// argument 1, not 2. The closure does not own the buffer.
int GlobalWriteInt(lua_State* L) {
    auto* buffer = static_cast<ByteBuffer*>(lua_touserdata(L, lua_upvalueindex(1)));
    buffer->WriteInt(static_cast<int>(luaL_checkinteger(L, 1)));
    return 0;
}

// Returns the component's address so that reading and writing share one lookup. The length test
// refuses longer keys such as "xy", which would otherwise match on their first letter.
float* VectorField(lua_State* L, Engine::Vector3& v) {
    std::size_t len = 0;
    const char* key = luaL_checklstring(L, 2, &len);
    if (len != 1) return nullptr;
    switch (key[0]) {
        case 'x': return &v.x;
        case 'y': return &v.y;
        case 'z': return &v.z;
        default: return nullptr;
    }
}

int HandVectorIndex(lua_State* L) {
    auto* v = static_cast<Engine::Vector3*>(luaL_checkudata(L, 1, kVectorMeta));
    if (float* f = VectorField(L, *v)) {
        lua_pushnumber(L, *f);
        return 1;
    }
    // luaL_error does not return; the `return` only satisfies the compiler.
    return luaL_error(L, "no field %s", lua_tostring(L, 2));
}

int HandVectorNewIndex(lua_State* L) {
    auto* v = static_cast<Engine::Vector3*>(luaL_checkudata(L, 1, kVectorMeta));
    if (float* f = VectorField(L, *v)) {
        *f = static_cast<float>(luaL_checknumber(L, 3));
        return 0;
    }
    return luaL_error(L, "no field %s", lua_tostring(L, 2));
}

int HandNewVector(lua_State* L) {
    auto* v = static_cast<Engine::Vector3*>(lua_newuserdatauv(L, sizeof(Engine::Vector3), 0));
    // Builds the vector inside memory owned by Lua. Its metatable has no __gc, so Lua releases the
    // block without calling back.
    new (v) Engine::Vector3(1, 2, 3);
    luaL_setmetatable(L, kVectorMeta);
    return 1;
}

/// A state with Host, the hand-written peers and the benchmark loops defined.
class BenchState {
public:
    // The script at the end uses Host, HandVector and the sink, so the types, the host and the
    // hand-written peers must all be in place before it runs.
    BenchState() {
        RegisterBenchTypes();
        L_ = luaL_newstate();
        luaL_openlibs(L_);
        Orvane::Bind::OpenHost(L_);

        luaL_newmetatable(L_, kBufferMeta);
        // A plain method table serves as __index here, so Lua finds WriteInt without calling C.
        // Each lua_setfield pops its value, which leaves the metatable on top for the next field.
        lua_newtable(L_);
        lua_pushcfunction(L_, HandWriteInt);
        lua_setfield(L_, -2, "WriteInt");
        lua_setfield(L_, -2, "__index");
        lua_pushcfunction(L_, HandBufferGc);
        lua_setfield(L_, -2, "__gc");
        lua_pop(L_, 1);
        lua_pushcfunction(L_, HandNewBuffer);
        lua_setglobal(L_, "HandBuffer");

        luaL_newmetatable(L_, kVectorMeta);
        // Vector fields live in C memory, so both metamethods are functions and each access makes
        // a C call.
        lua_pushcfunction(L_, HandVectorIndex);
        lua_setfield(L_, -2, "__index");
        lua_pushcfunction(L_, HandVectorNewIndex);
        lua_setfield(L_, -2, "__newindex");
        lua_pop(L_, 1);
        lua_pushcfunction(L_, HandNewVector);
        lua_setglobal(L_, "HandVector");

        // The closure keeps the address of a member, so the object must stay where it is; the
        // deleted copy operations below see to that.
        lua_pushlightuserdata(L_, &globalBuffer_);
        lua_pushcclosure(L_, GlobalWriteInt, 1);
        lua_setglobal(L_, "write_int");

        // The loops keep their object or function in a local, so global lookups are not repeated
        // in each pass. bound_write and hand_write make a fresh buffer per run, while global_write
        // keeps appending to the shared one.
        Run(R"(
            function bound_write(n) local b = Host.ByteBuffer() for i = 1, n do b:WriteInt(i) end end
            function hand_write(n) local b = HandBuffer() for i = 1, n do b:WriteInt(i) end end
            function global_write(n) local w = write_int for i = 1, n do w(i) end end
            bound_v = Host.Engine.Vector3(1, 2, 3)
            hand_v = HandVector()
            function bound_read(n) local v, s = bound_v, 0 for i = 1, n do s = s + v.x end return s end
            function hand_read(n) local v, s = hand_v, 0 for i = 1, n do s = s + v.x end return s end
            function bound_write_field(n) local v = bound_v for i = 1, n do v.x = i end end
            function hand_write_field(n) local v = hand_v for i = 1, n do v.x = i end end
            count = 0
            function on_packet(code, text) count = count + 1 end
            Host.Bench.Sink.Current.callback = on_packet
        )");
    }
    ~BenchState() {
        // The static sink outlives this state, so its script function is released while the state
        // is still open. The binder closes next, and lua_close collects the rest.
        BenchSink::Current()->callback = nullptr;
        Orvane::Bind::CloseHost(L_);
        lua_close(L_);
    }
    BenchState(const BenchState&) = delete;
    BenchState& operator=(const BenchState&) = delete;

    lua_State* L() const { return L_; }

    // A script error aborts the process, since timings taken after a failed setup would mean
    // nothing.
    void Run(const char* code) {
        if (luaL_dostring(L_, code) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
            std::abort();
        }
    }
    /// Calls the global Lua function `name` with kCalls.
    void Loop(const char* name) {
        lua_getglobal(L_, name);
        lua_pushinteger(L_, kCalls);
        if (lua_pcall(L_, 1, 0, 0) != LUA_OK) {
            std::fprintf(stderr, "%s\n", lua_tostring(L_, -1));
            std::abort();
        }
    }
    // Assigns in place, so the address held by the write_int closure stays valid.
    void ResetGlobalBuffer() { globalBuffer_ = ByteBuffer(); }

private:
    lua_State* L_;
    ByteBuffer globalBuffer_;
};

void PerCall(benchmark::State& state) {
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result: 1000 calls in 50 microseconds show as 50 ns per call.
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(kCalls),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void LuaLoop(benchmark::State& state, const char* function) {
    BenchState bench;
    bench.Loop(function);  // warm up
    for (auto _ : state) {
        bench.Loop(function);
        // Empties the buffer global_write fills, so it does not grow across iterations. It runs
        // inside the timed region of every loop benchmark, so its cost is in all their figures.
        bench.ResetGlobalBuffer();
    }
    PerCall(state);
}

// The string must name a global function defined by the BenchState script; a wrong name makes the
// call fail and aborts the run.
void BM_WriteInt_Binder(benchmark::State& state) { LuaLoop(state, "bound_write"); }
void BM_WriteInt_GlobalCFunction(benchmark::State& state) { LuaLoop(state, "global_write"); }
void BM_WriteInt_HandWrittenMethod(benchmark::State& state) { LuaLoop(state, "hand_write"); }
void BM_FieldRead_Binder(benchmark::State& state) { LuaLoop(state, "bound_read"); }
void BM_FieldRead_HandWritten(benchmark::State& state) { LuaLoop(state, "hand_read"); }
void BM_FieldWrite_Binder(benchmark::State& state) { LuaLoop(state, "bound_write_field"); }
void BM_FieldWrite_HandWritten(benchmark::State& state) { LuaLoop(state, "hand_write_field"); }

void BM_Callback_Binder(benchmark::State& state) {
    BenchState bench;
    // Copied once so that the loop measures the call and not the sink lookup. Being declared after
    // `bench`, the copy is destroyed before the Lua state closes.
    const std::function<void(int, std::string)> callback = BenchSink::Current()->callback;
    for (auto _ : state)
        for (int i = 0; i < kCalls; ++i) callback(i, "hello");
    PerCall(state);
}

void BM_Callback_BarePcall(benchmark::State& state) {
    BenchState bench;
    lua_State* L = bench.L();
    lua_getglobal(L, "on_packet");
    // luaL_ref pops the function and returns the key under which the registry keeps it alive.
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        for (int i = 0; i < kCalls; ++i) {
            lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
            lua_pushinteger(L, i);
            lua_pushstring(L, "hello");
            // A successful call leaves the stack as it was; a failed one leaves an error message,
            // which is popped so the stack does not grow over the loop.
            if (lua_pcall(L, 2, 0, 0) != LUA_OK) lua_pop(L, 1);
        }
    }
    PerCall(state);
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

// With --benchmark_repetitions, "min" is the figure to compare on a busy machine.
double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// Min receives one value per repetition, so the vector it dereferences into is not empty.
BENCHMARK(BM_WriteInt_Binder)->ComputeStatistics("min", Min);
BENCHMARK(BM_WriteInt_GlobalCFunction)->ComputeStatistics("min", Min);
BENCHMARK(BM_WriteInt_HandWrittenMethod)->ComputeStatistics("min", Min);
BENCHMARK(BM_FieldRead_Binder)->ComputeStatistics("min", Min);
BENCHMARK(BM_FieldRead_HandWritten)->ComputeStatistics("min", Min);
BENCHMARK(BM_FieldWrite_Binder)->ComputeStatistics("min", Min);
BENCHMARK(BM_FieldWrite_HandWritten)->ComputeStatistics("min", Min);
BENCHMARK(BM_Callback_Binder)->ComputeStatistics("min", Min);
BENCHMARK(BM_Callback_BarePcall)->ComputeStatistics("min", Min);

}  // namespace

BENCHMARK_MAIN();

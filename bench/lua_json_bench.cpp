// JSON in scripts: rapidjson.decode / rapidjson.encode (our module) against Debian's lua-cjson
// (cjson.decode / cjson.encode) in the same Lua state, on the game-config document made by
// ../shared/bench/gen_game_config.py. Throughput is the document's size per second in both
// directions; the summary prints our speed over cjson's. Each run is measured twice: with the
// Lua collector running as usual (its work counts), and with the collector stopped and a full
// collection every few calls outside the timed part (the modules' own work only, steadier).
// Both modules run in a state made as the host makes its script states (pooled allocator); the
// "libc." runs repeat the decode in a state with the C library's allocator (luaL_newstate).
// Before the runs it prints the memory of one decode/free cycle per module and state.
//
//   lua_json_bench [benchmark flags] [path/to/game_config.json]
//
// The document comes from the argument, else $ORVANE_GAME_CONFIG, else
// ../shared/bench/game_config.json from the working folder or from the repository root; when
// none exists the benchmark says so and exits 0.
#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/RateReporter.h"
#include "script/LuaStateMemory.h"
#include "script/modules/luajson/LuaRapidJson.h"

namespace {

namespace fs = std::filesystem;

struct StateCloser {
    void operator()(lua_State* L) const { lua_close(L); }
};

std::optional<fs::path> FindDocument(int argc, char** argv) {
    std::vector<fs::path> candidates;
    for (int i = 1; i < argc; ++i) candidates.emplace_back(argv[i]);
    if (const char* env = std::getenv("ORVANE_GAME_CONFIG")) candidates.emplace_back(env);
    const fs::path relative = fs::path("..") / "shared" / "bench" / "game_config.json";
    candidates.push_back(relative);
    candidates.push_back(fs::path(__FILE__).parent_path().parent_path() / relative);
    for (const fs::path& p : candidates) {
        std::error_code ec;
        if (fs::is_regular_file(p, ec)) return p;
    }
    return std::nullopt;
}

/// One Lua state holding both modules, the document text and a decoded copy of it.
class Modules {
public:
    Modules(lua_State* state, std::string text) : state_(state), text_(std::move(text)) {
        lua_State* L = state_.get();
        luaL_openlibs(L);
        luaL_requiref(L, "rapidjson", luaopen_rapidjson, 1);
        lua_pop(L, 1);
        const char* setup = R"lua(
            package.cpath = "/usr/lib/x86_64-linux-gnu/lua/5.4/?.so;" .. package.cpath
            local ok, cjson = pcall(require, "cjson")
            modules = {rapidjson = rapidjson, cjson = ok and cjson or nil}
        )lua";
        if (luaL_dostring(L, setup) != LUA_OK) std::fprintf(stderr, "setup: %s\n", lua_tostring(L, -1));
        lua_pushlstring(L, text_.data(), text_.size());
        lua_setglobal(L, "document");
        // Each module encodes the table it decoded itself (cjson cannot write rapidjson.null).
        const char* decode = R"lua(
            for name, module in pairs(modules) do _G["decoded_" .. name] = module.decode(document) end
        )lua";
        if (luaL_dostring(L, decode) != LUA_OK) std::fprintf(stderr, "decode: %s\n", lua_tostring(L, -1));
    }

    bool Has(const char* module) {
        lua_State* L = state_.get();
        lua_getglobal(L, "modules");
        const bool has = lua_getfield(L, -1, module) == LUA_TTABLE;
        lua_pop(L, 2);
        return has;
    }

    /// Pushes modules[module][function] and the global `argument` (its name, for "decoded", with
    /// "_<module>" appended).
    void Push(const char* module, const char* function, const char* argument) {
        lua_State* L = state_.get();
        lua_getglobal(L, "modules");
        lua_getfield(L, -1, module);
        lua_getfield(L, -1, function);
        lua_replace(L, -3);
        lua_pop(L, 1);
        if (std::string(argument) == "decoded")
            lua_getglobal(L, (std::string("decoded_") + module).c_str());
        else
            lua_getglobal(L, argument);
    }

    /// Memory of one decode/free cycle of `module`: Lua's count of its objects and the bytes the
    /// state holds from the C library (pooled states only), before, with the decoded value
    /// kept, and after it is dropped and collected.
    void PrintMemory(const char* state, const char* module) {
        lua_State* L = state_.get();
        const auto figures = [&](const char* when) {
            lua_gc(L, LUA_GCCOLLECT);
            const double lua = lua_gc(L, LUA_GCCOUNT) + lua_gc(L, LUA_GCCOUNTB) / 1024.0;
            const std::size_t held = Orvane::PooledLuaStateBytes(L);
            std::printf("  %-7s Lua objects %8.1f KB", when, lua);
            if (held > 0) std::printf(", held from the C library %8.1f KB", static_cast<double>(held) / 1024);
            std::printf("\n");
        };
        std::printf("memory, %s state, one %s.decode kept then dropped:\n", state, module);
        figures("before");
        Push(module, "decode", "document");
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            std::printf("  decode failed: %s\n", lua_tostring(L, -1));
            lua_pop(L, 1);
            return;
        }
        lua_setglobal(L, "kept");
        figures("kept");
        lua_pushnil(L);
        lua_setglobal(L, "kept");
        figures("dropped");
    }

    lua_State* L() { return state_.get(); }
    std::size_t Size() const { return text_.size(); }

private:
    std::unique_ptr<lua_State, StateCloser> state_;
    std::string text_;
};

constexpr int kCallsPerCollection = 8;

/// state.range(0): 0 with the collector running, 1 with collections outside the timed part.
void RunCall(benchmark::State& state, Modules& modules, const char* module, const char* function, const char* argument) {
    lua_State* L = modules.L();
    const bool collectOutside = state.range(0) != 0;
    lua_gc(L, LUA_GCCOLLECT);
    if (collectOutside) lua_gc(L, LUA_GCSTOP);
    int calls = 0;
    for (auto _ : state) {
        modules.Push(module, function, argument);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        lua_pop(L, 1);
        if (collectOutside && ++calls % kCallsPerCollection == 0) {
            state.PauseTiming();
            lua_gc(L, LUA_GCCOLLECT);
            state.ResumeTiming();
        }
    }
    lua_gc(L, LUA_GCRESTART);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(modules.Size()));
}

/// Console output plus a closing line per direction: rapidjson's throughput over cjson's.
class RatioReporter : public RateReporter {
public:
    RatioReporter() : RateReporter("bytes_per_second") {}
    void Finalize() override {
        RateReporter::Finalize();
        for (const char* state : {"", "libc."})
            for (const char* direction : {"decode", "encode"})
                for (const char* mode : {"/0", "/1"}) {
                    const double ours = Rate(std::string(state) + "rapidjson." + direction + mode);
                    const double theirs = Rate(std::string(state) + "cjson." + direction + mode);
                    if (ours > 0 && theirs > 0)
                        std::printf("%s%s (%s): rapidjson %.1f MB/s, cjson %.1f MB/s, ratio %.2fx\n", state, direction,
                                    mode[1] == '0' ? "collector running" : "collections outside", ours / 1e6,
                                    theirs / 1e6, ours / theirs);
                }
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto path = FindDocument(argc, argv);
    if (!path) {
        std::printf("lua_json_bench: game_config.json not found (pass its path or set ORVANE_GAME_CONFIG); skipped\n");
        return 0;
    }
    std::ifstream in(*path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("document: %s (%zu bytes)\n", path->string().c_str(), text.size());

    Modules modules(Orvane::NewPooledLuaState(), text);
    Modules libcModules(luaL_newstate(), std::move(text));
    for (const char* module : {"rapidjson", "cjson"}) {
        if (!modules.Has(module)) {
            std::printf("%s is not available; its runs are skipped\n", module);
            continue;
        }
        benchmark::RegisterBenchmark((std::string(module) + ".decode").c_str(), RunCall, std::ref(modules), module, "decode",
                                     "document")
            ->Arg(0)
            ->Arg(1)
            ->MinWarmUpTime(0.5)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(module) + ".encode").c_str(), RunCall, std::ref(modules), module, "encode",
                                     "decoded")
            ->Arg(0)
            ->Arg(1)
            ->MinWarmUpTime(0.5)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* module : {"rapidjson", "cjson"}) {
        if (!libcModules.Has(module)) continue;
        benchmark::RegisterBenchmark((std::string("libc.") + module + ".decode").c_str(), RunCall, std::ref(libcModules),
                                     module, "decode", "document")
            ->Arg(0)
            ->Arg(1)
            ->MinWarmUpTime(0.5)
            ->Unit(benchmark::kMicrosecond);
    }
    for (const char* module : {"rapidjson", "cjson"}) {
        if (modules.Has(module)) modules.PrintMemory("pooled", module);
        if (libcModules.Has(module)) libcModules.PrintMemory("libc", module);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The pool keeps the blocks of the collector's peak during the runs (garbage of many
    // decodes waiting for a cycle), not only of one decoded value.
    lua_gc(modules.L(), LUA_GCCOLLECT);
    std::printf("memory, pooled state after the runs: Lua objects %.1f KB, held from the C library %.1f KB\n",
                lua_gc(modules.L(), LUA_GCCOUNT) + lua_gc(modules.L(), LUA_GCCOUNTB) / 1024.0,
                static_cast<double>(Orvane::PooledLuaStateBytes(modules.L())) / 1024);
    benchmark::Shutdown();
    return 0;
}

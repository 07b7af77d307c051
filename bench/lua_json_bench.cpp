// JSON in scripts: rapidjson.decode / rapidjson.encode (our module) against Debian's lua-cjson
// (cjson.decode / cjson.encode) in the same Lua state, on the game-config document made by
// ../shared/bench/gen_game_config.py. Throughput is the document's size per second in both
// directions; the summary prints our speed over cjson's.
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
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "script/modules/rapidjson/LuaRapidJson.h"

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
    explicit Modules(std::string text) : state_(luaL_newstate()), text_(std::move(text)) {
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
        if (luaL_dostring(L, "decoded = rapidjson.decode(document)") != LUA_OK)
            std::fprintf(stderr, "decode: %s\n", lua_tostring(L, -1));
    }

    bool Has(const char* module) {
        lua_State* L = state_.get();
        lua_getglobal(L, "modules");
        const bool has = lua_getfield(L, -1, module) == LUA_TTABLE;
        lua_pop(L, 2);
        return has;
    }

    /// Pushes modules[module][function] and the global `argument`.
    void Push(const char* module, const char* function, const char* argument) {
        lua_State* L = state_.get();
        lua_getglobal(L, "modules");
        lua_getfield(L, -1, module);
        lua_getfield(L, -1, function);
        lua_replace(L, -3);
        lua_pop(L, 1);
        lua_getglobal(L, argument);
    }

    lua_State* L() { return state_.get(); }
    std::size_t Size() const { return text_.size(); }

private:
    std::unique_ptr<lua_State, StateCloser> state_;
    std::string text_;
};

void Run(benchmark::State& state, Modules& modules, const char* module, const char* function, const char* argument) {
    lua_State* L = modules.L();
    for (auto _ : state) {
        modules.Push(module, function, argument);
        if (lua_pcall(L, 1, 1, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            lua_pop(L, 1);
            break;
        }
        lua_pop(L, 1);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(modules.Size()));
}

/// Console output plus a closing line per direction: rapidjson's throughput over cjson's.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) rates_[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const char* direction : {"decode", "encode"}) {
            const double ours = rates_[std::string("rapidjson.") + direction];
            const double theirs = rates_[std::string("cjson.") + direction];
            if (ours > 0 && theirs > 0)
                std::printf("%s: rapidjson %.1f MB/s, cjson %.1f MB/s, ratio %.2fx\n", direction, ours / 1e6,
                            theirs / 1e6, ours / theirs);
        }
    }

private:
    std::map<std::string, double> rates_;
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

    Modules modules(std::move(text));
    for (const char* module : {"rapidjson", "cjson"}) {
        if (!modules.Has(module)) {
            std::printf("%s is not available; its runs are skipped\n", module);
            continue;
        }
        benchmark::RegisterBenchmark((std::string(module) + ".decode").c_str(), Run, std::ref(modules), module, "decode",
                                     "document")
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string(module) + ".encode").c_str(), Run, std::ref(modules), module, "encode",
                                     "decoded")
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// pb.encode / pb.decode of a typical game message (a table state of about 700 bytes: nested
// players with cards, strings, int64 ids and chips, two maps, an enum) in messages per second,
// this module against another build of it in the same run (the A/B), beside libprotobuf's
// own DynamicMessage serialize/parse of the same bytes as a reference point.
//
// The other build is the module's sources from another tree compiled under other names: set
// ORVANE_PB_BASELINE to a folder holding script/modules/pb when configuring, e.g. the module
// as it is on main:
//
//   mkdir -p /tmp/pb-main/script/modules/pb
//   for f in $(git ls-tree --name-only main script/modules/pb/); do git show main:$f > /tmp/pb-main/$f; done
//   cmake -S . -B build -DORVANE_BENCHMARKS=ON -DORVANE_PB_BASELINE=/tmp/pb-main
//
// The summary prints this build's rate over the other's for each direction. Without a baseline
// only this build and libprotobuf run.
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <lua.hpp>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/RateReporter.h"
#include "script/modules/pb/LuaPb.h"

#ifdef ORVANE_PB_BASELINE
extern "C" int luaopen_pb_baseline(lua_State* L);
#endif

namespace {

const char* const kProto = R"(
syntax = "proto3";
package bench;
enum Phase { PHASE_NONE = 0; BETTING = 1; DEALING = 2; SHOWDOWN = 3; }
message Card { int32 suit = 1; int32 rank = 2; }
message Player {
  int64 user_id = 1; string nickname = 2; int64 chips = 3; repeated Card hand = 4;
  bool ready = 5; string avatar_url = 6; uint32 seat = 7;
}
message TableState {
  int64 table_id = 1; string room = 2; repeated Player players = 3; repeated int32 pot = 4;
  int64 round_id = 5; map<string, int64> bets = 6; string dealer = 7; uint32 turn_ms = 8;
  Phase phase = 9; map<uint32, string> seat_names = 10;
}
)";

// The message is built and encoded by the module under test; `bytes` (what both builds
// decode) comes from this build.
const char* const kScript = R"lua(
pb = require "pb"
assert(pb.loadproto(proto, "bench.proto"))
local players = {}
for i = 1, 6 do
  local hand = {}
  for c = 1, 2 + i % 4 do hand[c] = {suit = c % 4, rank = (i * 7 + c) % 13 + 1} end
  players[i] = {user_id = 4000000000 + i * 7919, nickname = "player_" .. i, chips = 1500000000000 + i,
                hand = hand, ready = i % 2 == 0, avatar_url = "https://cdn.example.com/avatars/" .. i .. ".png",
                seat = i}
end
message = {table_id = 9007199254740993, room = "high-rollers-03", players = players, pot = {100, 250, 5000},
           round_id = 123456789012, bets = {}, dealer = "player_3", turn_ms = 15000, phase = "DEALING",
           seat_names = {}}
for i = 1, 6 do
  message.bets["player_" .. i] = i * 100000000000
  message.seat_names[i] = "player_" .. i
end
bytes = bytes or pb.encode("bench.TableState", message)
function encode_n(n) for _ = 1, n do pb.encode("bench.TableState", message) end end
function decode_n(n) for _ = 1, n do pb.decode("bench.TableState", bytes) end end
)lua";

// Each benchmark iteration enters Lua once for 100 messages, which spreads the cost of the global
// lookup and protected call thinly over them.
constexpr int kBatch = 100;

struct LuaClose {
    void operator()(lua_State* L) const { lua_close(L); }
};

using Opener = int (*)(lua_State*);

std::string EncodedMessage(lua_State* L) {
    lua_getglobal(L, "bytes");
    std::size_t len = 0;
    const char* p = lua_tolstring(L, -1, &len);
    // Copied by explicit length, since encoded protobuf may contain zero bytes, and before the
    // pop, so that the result can outlive the Lua state.
    std::string bytes(p, len);
    lua_pop(L, 1);
    return bytes;
}

/// A state with the module of `opener` as "pb"; `bytes` given decodes those bytes.
std::unique_ptr<lua_State, LuaClose> MakeState(Opener opener, const std::string* bytes = nullptr) {
    std::unique_ptr<lua_State, LuaClose> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    luaL_requiref(L, "pb", opener, 0);
    lua_pop(L, 1);
    lua_pushstring(L, kProto);
    lua_setglobal(L, "proto");
    if (bytes != nullptr) {
        lua_pushlstring(L, bytes->data(), bytes->size());
        lua_setglobal(L, "bytes");
    }
    if (luaL_dostring(L, kScript) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    return state;
}

const std::string& CurrentBytes() {
    static const std::string bytes = EncodedMessage(MakeState(luaopen_pb).get());
    return bytes;
}

void RunBatches(benchmark::State& state, Opener opener, const char* function) {
    auto lua = MakeState(opener, &CurrentBytes());
    lua_State* L = lua.get();
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushinteger(L, kBatch);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["message_bytes"] = static_cast<double>(CurrentBytes().size());
}

// The reference: the same message as a libprotobuf DynamicMessage.
struct Dynamic {
    google::protobuf::DescriptorPool pool;
    google::protobuf::DynamicMessageFactory factory{&pool};
    std::unique_ptr<google::protobuf::Message> message;
    std::string bytes = CurrentBytes();

    Dynamic() {
        google::protobuf::io::ArrayInputStream input(kProto, static_cast<int>(std::char_traits<char>::length(kProto)));
        google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
        google::protobuf::compiler::Parser parser;
        google::protobuf::FileDescriptorProto file;
        if (!parser.Parse(&tokenizer, &file)) throw std::runtime_error("bench.proto does not parse");
        file.set_name("bench.proto");
        const auto* built = pool.BuildFile(file);
        if (built == nullptr) throw std::runtime_error("bench.proto does not build");
        message.reset(factory.GetPrototype(built->FindMessageTypeByName("TableState"))->New());
        if (!message->ParseFromString(bytes)) throw std::runtime_error("message does not parse");
    }
};

void LibprotobufSerialize(benchmark::State& state) {
    Dynamic d;
    std::string out;
    for (auto _ : state) {
        out.clear();
        d.message->SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void LibprotobufParse(benchmark::State& state) {
    Dynamic d;
    for (auto _ : state) {
        d.message->ParseFromString(d.bytes);
        benchmark::DoNotOptimize(d.message.get());
    }
    state.SetItemsProcessed(state.iterations());
}

/// Console output plus a closing line per direction: this build's rate over the baseline's.
class RatioReporter : public RateReporter {
public:
    RatioReporter() : RateReporter("items_per_second") {}
    void Finalize() override {
        RateReporter::Finalize();
        std::printf("message: %zu bytes\n", CurrentBytes().size());
        for (const char* direction : {"encode", "decode"}) {
            const double ours = Rate(std::string("pb.") + direction + "/current");
            const double base = Rate(std::string("pb.") + direction + "/baseline");
            if (ours > 0 && base > 0)
                std::printf("pb.%s: current %.0f msg/s, baseline %.0f msg/s, ratio %.2fx\n", direction, ours, base,
                            ours / base);
        }
    }
};

void Register(const char* name, Opener opener, const char* function) {
    benchmark::RegisterBenchmark(name, RunBatches, opener, function)->MinWarmUpTime(0.3)->Unit(benchmark::kMicrosecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Current and baseline side by side, so that both see the same machine load.
    Register("pb.encode/current", luaopen_pb, "encode_n");
#ifdef ORVANE_PB_BASELINE
    Register("pb.encode/baseline", luaopen_pb_baseline, "encode_n");
#endif
    Register("pb.decode/current", luaopen_pb, "decode_n");
#ifdef ORVANE_PB_BASELINE
    Register("pb.decode/baseline", luaopen_pb_baseline, "decode_n");
#else
    std::printf("no baseline build (configure with ORVANE_PB_BASELINE=<folder with script/modules/pb>); A/B skipped\n");
#endif
    benchmark::RegisterBenchmark("libprotobuf.serialize", LibprotobufSerialize);
    benchmark::RegisterBenchmark("libprotobuf.parse", LibprotobufParse);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// pb.encode / pb.decode of a typical game message (a table state: nested players with
// cards, strings, int64 ids and chips, a map of bets) in messages per second, beside
// libprotobuf's own DynamicMessage serialize/parse of the same bytes as a reference point.
#include <benchmark/benchmark.h>
#include <google/protobuf/compiler/parser.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/dynamic_message.h>
#include <google/protobuf/io/tokenizer.h>
#include <google/protobuf/io/zero_copy_stream_impl_lite.h>
#include <lua.hpp>

#include <memory>
#include <stdexcept>
#include <string>

#include "script/modules/pb/LuaPb.h"

namespace {

// Runs a Lua script that loads a schema and builds one message, then times encoding and decoding
// of it against libprotobuf. MakeState executes kScript, which leaves the message, its encoded
// bytes and two loop functions as Lua globals. RunBatches calls those loops by name, while Dynamic
// copies the encoded bytes out of a state of its own and parses them with descriptors built from
// the same kProto text. Both sides therefore share one schema and one payload, and a change to
// either string reaches all four benchmarks.
const char* const kProto = R"(
syntax = "proto3";
package bench;
message Card { int32 suit = 1; int32 rank = 2; }
message Player {
  int64 user_id = 1; string nickname = 2; int64 chips = 3; repeated Card hand = 4;
  bool ready = 5; string avatar_url = 6; uint32 seat = 7;
}
message TableState {
  int64 table_id = 1; string room = 2; repeated Player players = 3; repeated int32 pot = 4;
  int64 round_id = 5; map<string, int64> bets = 6; string dealer = 7; uint32 turn_ms = 8;
}
)";

// Hands hold 2 + i % 4 cards, so the six players have 3, 4, 5, 2, 3 and 4, 21 in all. The table id
// is 2^53 + 1, which a double cannot hold exactly, so it has to travel as a Lua integer.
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
           round_id = 123456789012, bets = {}, dealer = "player_3", turn_ms = 15000}
for i = 1, 6 do message.bets["player_" .. i] = i * 100000000000 end
bytes = pb.encode("bench.TableState", message)
function encode_n(n) for _ = 1, n do pb.encode("bench.TableState", message) end end
function decode_n(n) for _ = 1, n do pb.decode("bench.TableState", bytes) end end
)lua";

// Each benchmark iteration enters Lua once for 100 messages, which spreads the cost of the global
// lookup and protected call thinly over them.
constexpr int kBatch = 100;

struct LuaClose {
    void operator()(lua_State* L) const { lua_close(L); }
};

std::unique_ptr<lua_State, LuaClose> MakeState() {
    std::unique_ptr<lua_State, LuaClose> state(luaL_newstate());
    lua_State* L = state.get();
    luaL_openlibs(L);
    // Registers the module under package.loaded, where the script's require finds it. The final 0
    // creates no global, as the script assigns pb itself.
    luaL_requiref(L, "pb", luaopen_pb, 0);
    lua_pop(L, 1);
    // The schema must be a global before the script runs, because its loadproto call reads it.
    lua_pushstring(L, kProto);
    lua_setglobal(L, "proto");
    // The exception copies the error text, which belongs to the Lua state and would be gone once
    // unwinding closes it.
    if (luaL_dostring(L, kScript) != LUA_OK) throw std::runtime_error(lua_tostring(L, -1));
    return state;
}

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

void RunBatches(benchmark::State& state, const char* function) {
    auto lua = MakeState();
    lua_State* L = lua.get();
    for (auto _ : state) {
        lua_getglobal(L, function);
        lua_pushinteger(L, kBatch);
        // Asking for no results leaves the stack level after each successful batch. On failure the
        // message stays on top for SkipWithError, and the loop must then be left.
        if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["message_bytes"] = static_cast<double>(EncodedMessage(L).size());
}

void BM_LuaPbEncode(benchmark::State& state) { RunBatches(state, "encode_n"); }
void BM_LuaPbDecode(benchmark::State& state) { RunBatches(state, "decode_n"); }

// The reference: the same message as a libprotobuf DynamicMessage.
struct Dynamic {
    // Declaration order matters: members are destroyed in reverse, so the message goes before the
    // factory that owns its type, and the factory before the pool holding the descriptors.
    google::protobuf::DescriptorPool pool;
    google::protobuf::DynamicMessageFactory factory{&pool};
    std::unique_ptr<google::protobuf::Message> message;
    std::string bytes;

    Dynamic() {
        auto lua = MakeState();
        bytes = EncodedMessage(lua.get());
        google::protobuf::io::ArrayInputStream input(kProto, static_cast<int>(std::char_traits<char>::length(kProto)));
        google::protobuf::io::Tokenizer tokenizer(&input, nullptr);
        google::protobuf::compiler::Parser parser;
        google::protobuf::FileDescriptorProto file;
        if (!parser.Parse(&tokenizer, &file)) throw std::runtime_error("bench.proto does not parse");
        // The parser does not fill in the file name, which the descriptor pool needs to register
        // the file.
        file.set_name("bench.proto");
        const auto* built = pool.BuildFile(file);
        if (built == nullptr) throw std::runtime_error("bench.proto does not build");
        // The lookup is relative to the file, so it omits the "bench." prefix that the Lua calls
        // use. The prototype stays with the factory; only the object from New() is owned here.
        message.reset(factory.GetPrototype(built->FindMessageTypeByName("TableState"))->New());
        if (!message->ParseFromString(bytes)) throw std::runtime_error("message does not parse");
    }
};

void BM_LibprotobufSerialize(benchmark::State& state) {
    Dynamic d;
    std::string out;
    for (auto _ : state) {
        out.clear();
        d.message->SerializeToString(&out);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_LibprotobufParse(benchmark::State& state) {
    Dynamic d;
    for (auto _ : state) {
        // Parsing clears the same object first and can reuse its memory, so iterations after the
        // first measure a warm message.
        d.message->ParseFromString(d.bytes);
        benchmark::DoNotOptimize(d.message.get());
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_LuaPbEncode);
BENCHMARK(BM_LuaPbDecode);
BENCHMARK(BM_LibprotobufSerialize);
BENCHMARK(BM_LibprotobufParse);

}  // namespace

BENCHMARK_MAIN();

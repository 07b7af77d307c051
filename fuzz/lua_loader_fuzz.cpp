// Fuzz target: outside chunk bytes given to the script host. The first byte picks the way in:
// even, the bytes are a script module read by LuaManager::CustomLoader (through the simulation
// folder, so `require` loads them as a chunk); odd, they are run by SafeDoString. Source text
// and precompiled chunks are both accepted, as the host passes chunks through unchanged.
// Neither may crash the host: errors are logged and swallowed. Precompiled chunks are left
// out: the interpreter does not verify bytecode, so they are trusted content by design and
// would only exercise that. Scripts run under an
// instruction budget (endless loops end with an error) and a memory budget, without the
// host surface and the process and file functions of the standard library. string.rep is
// capped too: one call repeats an empty string 2^30 times without reaching the hook.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <lua.hpp>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"
#include "script/ScriptTypes.h"

namespace {

using Orvane::LuaManager;

constexpr int kInstructionBudget = 200000;
constexpr std::int64_t kMemoryBudget = 32 << 20;

// Counts what was allocated since the budget was installed; blocks made before that are
// freed through it too, so the count may go below zero.
struct Budget {
    lua_Alloc inner = nullptr;
    void* innerData = nullptr;
    std::int64_t used = 0;
};
Budget budget;
int instructions = 0;

void* BudgetAlloc(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
    auto* b = static_cast<Budget*>(ud);
    const std::int64_t old = ptr ? static_cast<std::int64_t>(osize) : 0;
    const std::int64_t grown = static_cast<std::int64_t>(nsize) - old;
    if (grown > 0 && b->used + grown > kMemoryBudget) return nullptr;
    void* result = b->inner(b->innerData, ptr, osize, nsize);
    if (result || nsize == 0) b->used += grown;
    return result;
}

void CountHook(lua_State* L, lua_Debug*) {
    instructions += 1000;
    if (instructions > kInstructionBudget) luaL_error(L, "instruction budget exhausted");
}

const char* const kSandbox = R"lua(
Host = nil IsNull = nil
os.exit = nil os.execute = nil os.remove = nil os.rename = nil os.tmpname = nil os.getenv = nil
io = nil package.loaded.io = nil debug = nil package.loaded.debug = nil package.loadlib = nil package.cpath = "" package.path = "" dofile = nil loadfile = nil
do local rep = string.rep string.rep = function(s, n, sep) if (tonumber(n) or 0) > 1000000 then error("rep count over the budget") end return rep(s, n, sep) end end
)lua";

struct Harness {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / ("orvane-lua-loader-fuzz-" + std::to_string(::getpid()));
    std::unique_ptr<Engine::Runtime> runtime;
    Engine::ScopedLogCapture quiet;
    int runs = 0;

    Harness() {
        RegisterScriptTypes();
        std::filesystem::create_directories(folder / "AssetPackage" / "Start" / "Lua");
        std::filesystem::create_directories(folder / "AssetPackage" / "Fuzz");
        std::ofstream(folder / "AssetPackage" / "Start" / "Lua" / "GameMain.lua")
            << "GameMain = {Start = function() end}";
        Engine::RuntimeOptions options;
        options.packageFolder = folder;
        options.randomSeed = 1;
        runtime = std::make_unique<Engine::Runtime>(options);
        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        Restart();
    }
    ~Harness() {
        runtime.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // A fresh environment under both budgets.
    void Restart() {
        LuaManager* manager = LuaManager::Instance();
        manager->Reset();
        manager->createEnv = [] {
            auto env = Orvane::LuaEnv::Create();
            if (!env) return env;
            lua_State* L = env->L();
            budget.inner = lua_getallocf(L, &budget.innerData);
            budget.used = 0;
            lua_setallocf(L, &BudgetAlloc, &budget);
            lua_sethook(L, &CountHook, LUA_MASKCOUNT, 1000);
            return env;
        };
        instructions = 0;
        manager->StartGame();
        manager->SafeDoString(kSandbox);
    }

    void Run(const std::uint8_t* data, std::size_t size) {
        LuaManager* manager = LuaManager::Instance();
        if (!manager->luaEnv || ++runs % 64 == 0) Restart();
        const std::string chunk(reinterpret_cast<const char*>(data) + 1, size - 1);
        instructions = 0;
        if (data[0] % 2 == 0) {
            std::ofstream(folder / "AssetPackage" / "Fuzz" / "M.lua", std::ios::binary | std::ios::trunc) << chunk;
            manager->SafeDoString("package.loaded['Fuzz.M'] = nil require('Fuzz.M')");
        } else {
            manager->SafeDoString(chunk);
        }
        runtime->Step(0.02f);  // the frame work: binder tick, timers
        quiet.Sink().Clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Harness harness;
    if (size < 2 || data[1] == 0x1B) return 0;  // nothing to run, or a precompiled chunk
    harness.Run(data, size);
    return 0;
}

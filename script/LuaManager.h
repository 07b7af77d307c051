#pragma once
// The script host: owns the one Lua environment the downloaded game scripts run in.
//
//   LuaManager::gameParamProvider = [] { return UpdateManager::Instance()->GameParam; };
//   LuaManager::Instance()->StartGame();     // loads "Start.Lua.GameMain", calls GameMain.Start
//   ...
//   LuaManager::Instance()->Reset();         // restart: bundles unloaded, environment dropped
//
// Module search. `require` of a module that is not loaded yet asks CustomLoader right
// after package.preload: "Start.Lua.Foo" becomes the file path "Start/Lua/Foo.lua" (also the
// chunk name) and is read from the script module bundle "start" (the path's first step,
// lower-cased) as the text asset "assets/luabytes/Start/Lua/Foo.lua.bytes", exactly as
// stored. With AssetBundleMgr::SimulateAssetBundleInEditor set, scripts are read from
// <data path>/AssetPackage/<file path> instead. Paths that CustomLoader never serves, so
// that the standard loaders answer them: "libpdebug.lua", every module of "socket"
// ("socket.core"), and every module of kBridgeModuleName ("orvane"), the name reserved for
// script modules the host itself may carry. "pb" (with "pb.slice", "pb.buffer", "pb.conv",
// "pb.io") and "rapidjson" are in package.preload.
//
// Script module bundles are opened from AssetBundleMgr::LoadABPath + "/luabytes/" + the
// lower-cased module name and kept in abDict, apart from the asset bundle manager's
// registry. Module names are refused (logged as a failed load) when empty, absolute, or
// holding "..", "\\" or a NUL, since scripts pass them.
//
// Each frame while an environment exists: the binder's tick, LuaTimer::tick with the
// unscaled frame time, then network->UpdateNetwork(). Quit calls GameMain.OnApplicationQuit()
// and focus calls GameMain.OnApplicationFocus(hasFocus) (looked up per event, optional: absent
// ones are skipped) unless `reset` is set or no environment exists. Calls the host starts run
// as chunks named for what they are ("host require('Start.Lua.GameMain')"), and their errors
// read "script error in <where>: <message>\n<traceback>".
//
// Settled behaviour: `reset` is cleared whenever StartGame has an environment, so quit and
// focus reach the scripts again after a restart; StartGame tries to create the environment
// kEnvAttempts times in all, then writes one error line and runs no script.
//
// Disposing while scripts run (a script calls Reset, DisposeLuaEnv or StartGame): the
// environment is taken out of luaEnv at once and closed at the start of the next frame, or
// at the next disposal, once no Lua code of it is running.
//
// Settings (configuration, not code): `secretKey`, the XOR codec's key, and
// `gameParamProvider`, the source of GameMain.Start's argument; the boot sets both.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Ref.h"
#include "foundation/MonoSingleton.h"
#include "script/LuaEnv.h"

namespace Networks {
class VbTcpNetwork;
}

namespace Orvane {

class LuaManager : public MonoSingleton<LuaManager> {
public:
    /// Folder under the data path that the simulation loader reads scripts from.
    static constexpr std::string_view luaScriptsFolder = "AssetPackage";
    /// Require path of the main script module.
    static constexpr std::string_view gameMainScriptName = "Start.Lua.GameMain";
    /// Module name kept for the host's own script modules; never served from a bundle.
    static constexpr std::string_view kBridgeModuleName = "orvane";
    /// How many times StartGame tries to create the environment.
    static constexpr int kEnvAttempts = 3;

    /// The environment; none before StartGame and after Reset.
    std::unique_ptr<LuaEnv> luaEnv;
    /// The scripts' TCP client, pumped every frame once set.
    std::shared_ptr<Networks::VbTcpNetwork> network;
    /// Optional script require function used by Require; the host never assigns it.
    LuaRef require;
    /// Set by Reset; while set, quit and focus events are not forwarded.
    bool reset = false;
    /// Whether the last StartGame got through require of the main module and GameMain.Start.
    bool gameStarted = false;
    /// Why the last StartGame did not start the scripts (empty when it did, or before one).
    std::string startError;
    /// Makes the environments (LuaEnv::Create unless replaced, e.g. by an embedder or a test).
    std::function<std::unique_ptr<LuaEnv>()> createEnv = &LuaEnv::Create;

    /// Script module bundles that are open, by lower-case module name.
    static std::map<std::string, Engine::Ref<Engine::AssetBundle>> abDict;
    /// Key of the XOR codec; a setting that must match the content (empty until configured).
    static std::string secretKey;
    /// Where the simulation loader reads scripts from when set (the host's --simulate);
    /// empty: luaScriptsFolder under the data path.
    static std::string simulationScriptsFolder;
    /// Gives GameMain.Start its argument, the update manager's game parameter; the boot sets
    /// it (the update manager lives in a later library). Unset: "".
    static std::function<std::string()> gameParamProvider;

    /// Loads the "start" module bundle (unless simulating), creates the environment with the
    /// module searcher and the native libraries. "InitLuaEnv null!!!" when none is made.
    void InitLuaEnv();
    /// Points LuaAsset's built-in scripts at the running app's package unless a loader is set.
    static void InstallBuiltInScripts();
    /// InitLuaEnv (with retries), require of gameMainScriptName, GameMain.Start(game parameter).
    void StartGame();
    /// Runs `chunk` (chunk name "LuaManager.SafeDoString"); a script error is written as an
    /// error line.
    void SafeDoString(std::string_view chunk);
    /// Runs the script at `path` (rewritten as CustomLoader does) and returns its first result
    /// when it is a table. Engine::ScriptError when the chunk fails to load or run.
    LuaRef DoFile(std::string path);
    /// Calls `require` with `path` when assigned; its table, else none (errors logged).
    LuaRef Require(const std::string& path);
    /// The function at the dotted `path` of the global table, or none. Lookups use
    /// metamethods; a script error raised there is thrown as Engine::ScriptError.
    LuaRef GetGlobalFunction(std::string_view path);
    /// The function at `functionPath` inside the table at `tablePath`, or none.
    LuaRef GetGlobalFunction(std::string_view tablePath, std::string_view functionPath);
    LuaEnv* GetLuaEnv() const noexcept { return luaEnv.get(); }
    void SetNetWork(std::shared_ptr<Networks::VbTcpNetwork> net);

    /// The module search: rewrites `path` into the file path and returns the chunk's bytes,
    /// or none when this loader does not have it (see the header comment).
    static std::optional<std::vector<std::uint8_t>> CustomLoader(std::string& path);

    /// Opens the bundle of `module` into abDict (nothing when simulating or already open).
    void LoadLuaAssetBundle(const std::string& module);
    /// Removes `module` from abDict and unloads its bundle with every object loaded from it.
    void UnLoadLuaAssetBundle(const std::string& module);

    /// Restart: unloads every script bundle, sets `reset`, disposes the environment.
    void Reset();
    /// Disposes the environment; an error raised there is written as an error line.
    void DisposeLuaEnv();
    void Dispose() override;

    /// The XOR codec, in place: byte i ^= the low 8 bits of character i % length of secretKey
    /// (UTF-16 characters of the UTF-8 text, as the content tools count them). Running it
    /// twice restores the input. Without a configured key the bytes stay as they are and a
    /// warning is written.
    static void Decrypt(std::span<std::uint8_t> bytes);

    /// Calls GameMain.OnReceivedMessage(text) with the text as a string argument; nothing
    /// without an environment; a script error is written as an error line.
    void OnReceivedMessage(const std::string& text);

    /// Writes the error line of a call the host made into the scripts at `where`:
    /// "script error in <where>: <message>\n<traceback>".
    static void LogScriptError(const std::string& where, const std::exception& error);

protected:
    void Init() override;
    void Update() override;
    void OnApplicationQuit() override;
    void OnApplicationFocus(bool hasFocus) override;

private:
    /// Closes the retired environments whose code has finished.
    void ReleaseRetiredEnvs();
    static void DisposeLogged(LuaEnv& env);

    std::vector<std::unique_ptr<LuaEnv>> retiredEnvs_;
};

}  // namespace Orvane

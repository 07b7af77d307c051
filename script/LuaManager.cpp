/*
 * Runs the game's Lua scripts inside one environment and feeds them frame, quit, focus and message
 * events. StartGame opens the "start" bundle, builds the environment, runs the main module and
 * then calls GameMain.Start. Script lookups arrive at CustomLoader, which turns a dotted name into
 * a path and takes the bytes from a bundle held in abDict, so a module's bundle must be open
 * before its scripts are required. Teardown may be requested from within a running script, so a
 * busy environment moves to retiredEnvs_ and is closed later by Update or the next disposal.
 */
#include "script/LuaManager.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <utility>

#include "engine/assets/Asset.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Time.h"
#include "engine/platform/Application.h"
#include "engine/text/Utf8.h"
#include "foundation/GameUtility.h"
#include "net/VbTcpNetwork.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaAsset.h"
#include "script/LuaManagerScript.h"
#include "script/LuaTimer.h"
#include "script/bind/Binder.h"
#include "script/bind/ScriptError.h"
#include "script/modules/luajson/LuaRapidJson.h"
#include "script/modules/pb/LuaPb.h"

namespace Orvane {

// Disposing an environment leaves this map alone, so an open bundle also serves the next
// environment; Reset is what empties it.
std::map<std::string, Engine::Ref<Engine::AssetBundle>> LuaManager::abDict;
std::string LuaManager::secretKey;
std::string LuaManager::simulationScriptsFolder;
std::function<std::string()> LuaManager::gameParamProvider;

namespace {

std::string Lower(std::string text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // bytes of non-ASCII text would give where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Module names come from scripts and become part of a file path.
bool IsSafeModuleName(const std::string& name) {
    // The name may contain single dots and inner slashes, but ".." is refused wherever it stands,
    // so "a..b" fails as well as "../a".
    if (name.empty() || name.front() == '/') return false;
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos) return false;
    return name.find("..") == std::string::npos;
}

// The module of a file path: its first step, lower-cased.
std::string ModuleNameOf(const std::string& path) { return Lower(path.substr(0, path.find('/'))); }

bool IsReservedPath(const std::string& path, const std::string& moduleName) {
    // The first test compares the full path with its case kept, while moduleName is already
    // lower-cased: "Socket/core.lua" gives "socket" and is reserved.
    return path == "libpdebug.lua" || moduleName == "socket" || moduleName == LuaManager::kBridgeModuleName;
}

std::string BundlePathOf(const std::string& name) { return AssetBundleMgr::LoadABPath + "/luabytes/" + name; }

}  // namespace

void LuaManager::LogScriptError(const std::string& where, const std::exception& error) {
    Engine::LogEscapedException(where, error);
}

void LuaManager::Init() {
    MonoSingleton<LuaManager>::Init();
    LuaTimer::init();
}

// ---- environment ------------------------------------------------------------------------

void LuaManager::InitLuaEnv() {
    // The main module is served from this bundle, so it has to be in abDict before any require
    // runs. On a retry the entry is normally there already and the call returns early.
    if (!AssetBundleMgr::SimulateAssetBundleInEditor) LoadLuaAssetBundle("start");
    // The previous environment is closed or retired before luaEnv is assigned. Overwriting the
    // pointer directly would destroy an environment whose code may still be on the call stack.
    DisposeLuaEnv();
    luaEnv = createEnv ? createEnv() : nullptr;
    if (!luaEnv) {
        Engine::Log::Error("InitLuaEnv null!!!");
        return;
    }
    luaEnv->AddSearcher(&CustomLoaderSearcher, 2);  // right after package.preload
    InstallBuiltInScripts();
    luaEnv->Preload("pb", &luaopen_pb);
    luaEnv->Preload("pb.slice", &luaopen_pb_slice);
    luaEnv->Preload("pb.buffer", &luaopen_pb_buffer);
    luaEnv->Preload("pb.conv", &luaopen_pb_conv);
    luaEnv->Preload("pb.io", &luaopen_pb_io);
    luaEnv->Preload("rapidjson", &luaopen_rapidjson);
}

void LuaManager::InstallBuiltInScripts() {
    // LuaAsset.Require reads the app package's built-in scripts (a loader set by the
    // embedding code wins).
    if (LuaAsset::builtInLoader) return;
    LuaAsset::builtInLoader = [](const std::string& name) -> std::shared_ptr<LuaAsset> {
        // The runtime is looked up at each call instead of being captured, so the stored loader
        // holds no pointer to a runtime that may have ended by then.
        const Engine::Runtime* runtime = Engine::Runtime::TryCurrent();
        return runtime ? LuaAsset::LoadFromPackage(runtime->options().packageFolder, name) : nullptr;
    };
}

void LuaManager::StartGame() {
    gameStarted = false;
    startError.clear();
    InitLuaEnv();
    // The call above is attempt one. With kEnvAttempts at 3 the loop runs for attempt 1 and 2 at
    // most, which makes three tries in all.
    for (int attempt = 1; !luaEnv && attempt < kEnvAttempts; ++attempt) {
        reset = false;
        InitLuaEnv();
    }
    if (!luaEnv) {
        startError = "no script environment after " + std::to_string(kEnvAttempts) + " attempts";
        Engine::Log::Error("StartGame: " + startError + "; the game does not start");
        return;
    }
    // A restart set `reset`; the new environment takes the app events again.
    reset = false;
    const std::string where = "require('" + std::string(gameMainScriptName) + "')";
    try {
        // The same text serves as code and as chunk name. The leading "=" makes Lua show the rest
        // of the name as it stands in messages.
        luaEnv->DoString(where, "=host " + where);
    } catch (const std::exception& error) {
        LogScriptError(where, error);
        startError = where + " failed";
        return;
    }
    if (!luaEnv) return;  // the main module reset the host
    // The provider is asked only after the main module has run, so it returns the value current at
    // that moment.
    const std::string parameter = gameParamProvider ? gameParamProvider() : std::string();
    try {
        LuaRef start = luaEnv->Global("GameMain.Start");
        if (start.Type() != LUA_TFUNCTION) {
            // Said plainly: calling it would only report "attempt to call a nil value".
            Engine::Log::Error(std::string("script error in GameMain.Start: GameMain.Start is ") +
                               lua_typename(luaEnv->L(), start.Type()) + ", not a function: the main module " +
                               std::string(gameMainScriptName) +
                               " must set the global table GameMain with a function Start");
            startError = "GameMain.Start failed";
            return;
        }
        lua_State* L = luaEnv->L();
        // Lua's calling convention wants the function below its arguments; the counts in Call then
        // mean one argument and no results.
        start.Push(L);
        lua_pushlstring(L, parameter.data(), parameter.size());
        luaEnv->Call(1, 0);
    } catch (const std::exception& error) {
        LogScriptError("GameMain.Start", error);
        startError = "GameMain.Start failed";
        return;
    }
    gameStarted = true;
}

void LuaManager::SafeDoString(std::string_view chunk) {
    if (!luaEnv) return;
    try {
        luaEnv->DoString(chunk, "=LuaManager.SafeDoString");
    } catch (const std::exception& error) {
        LogScriptError("LuaManager.SafeDoString", error);
    }
}

LuaRef LuaManager::DoFile(std::string path) {
    if (!luaEnv) return {};
    // CustomLoader rewrites path in place, so the chunk name below uses the file path:
    // "Start.Lua.Foo" is reported as "Start/Lua/Foo.lua". The "@" marks it as a file name for Lua.
    const auto bytes = CustomLoader(path);
    if (!bytes) return {};
    LuaRef result = luaEnv->DoBuffer(*bytes, "@" + path);
    if (result.Type() != LUA_TTABLE) return {};
    return result;
}

LuaRef LuaManager::Require(const std::string& path) {
    if (!luaEnv || !require) return {};
    try {
        lua_State* L = luaEnv->L();
        require.Push(L);
        lua_pushlstring(L, path.data(), path.size());
        luaEnv->Call(1, 1);
        LuaRef result(luaEnv->token());
        if (result.Type() != LUA_TTABLE) return {};
        return result;
    } catch (const Engine::ScriptError& error) {
        // Handlers are tried in order, so this one stands before the std::exception handler to log
        // message() instead of what().
        Engine::Log::Error(error.message());
    } catch (const std::exception& error) {
        Engine::Log::Error(error.what());
    }
    return {};
}

LuaRef LuaManager::GetGlobalFunction(std::string_view path) {
    if (!luaEnv) return {};
    LuaRef found = luaEnv->Global(path);
    if (found.Type() != LUA_TFUNCTION) return {};
    return found;
}

LuaRef LuaManager::GetGlobalFunction(std::string_view tablePath, std::string_view functionPath) {
    if (!luaEnv) return {};
    LuaRef table = luaEnv->Global(tablePath);
    // The inner lookup needs a table to start from, so a missing or differently typed value at
    // tablePath ends as "none" here.
    if (table.Type() != LUA_TTABLE) return {};
    LuaRef found = luaEnv->Lookup(table, functionPath);
    if (found.Type() != LUA_TFUNCTION) return {};
    return found;
}

void LuaManager::SetNetWork(std::shared_ptr<Networks::VbTcpNetwork> net) { network = std::move(net); }

// ---- module search and bundles ------------------------------------------------------------

std::optional<std::vector<std::uint8_t>> LuaManager::CustomLoader(std::string& path) {
    try {
        // Every dot is replaced before the extension is added, so callers must leave the extension
        // out: "Foo.lua" would become "Foo/lua.lua".
        std::replace(path.begin(), path.end(), '.', '/');
        path += ".lua";
        if (path.find('\0') != std::string::npos) return std::nullopt;
        if (AssetBundleMgr::SimulateAssetBundleInEditor) {
            // Dots are gone, so no ".." step can leave the scripts folder.
            const std::string folder = simulationScriptsFolder.empty()
                                           ? Engine::Application::dataPath() + "/" + std::string(luaScriptsFolder)
                                           : simulationScriptsFolder;
            return GameUtility::SafeReadAllBytes(folder + "/" + path);
        }
        // The asset name keeps the case of the path while the bundle key is lower-cased:
        // "Start/Lua/Foo.lua" is looked up in "start" under a name that still contains
        // "Start/Lua".
        const std::string assetName = "assets/luabytes/" + path + ".bytes";
        const std::string moduleName = ModuleNameOf(path);
        // This comes before the abDict lookup, so even an open bundle with a reserved name cannot
        // answer for these modules.
        if (IsReservedPath(path, moduleName)) return std::nullopt;
        if (const auto entry = abDict.find(moduleName); entry != abDict.end()) {
            Engine::AssetBundle* bundle = entry->second.Get();
            Engine::TextAsset* asset = bundle ? bundle->LoadAsset<Engine::TextAsset>(assetName) : nullptr;
            if (!asset) return std::nullopt;
            // The bytes are copied out, so the caller's chunk stays valid if the bundle is
            // unloaded afterwards.
            return std::vector<std::uint8_t>(asset->bytes().begin(), asset->bytes().end());
        }
        Engine::Log::Info("not find moduleName = " + moduleName + "  filePath = " + path);
        return std::nullopt;
    } catch (const std::exception&) {
        Engine::Log::Error("加载lua文件失败 filePath = " + path);
        // An exception counts as "not here", the same result as a missing module, so a require
        // moves on to the next searcher.
        return std::nullopt;
    }
}

void LuaManager::LoadLuaAssetBundle(const std::string& module) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    const std::string name = Lower(module);
    if (const auto entry = abDict.find(name); entry != abDict.end()) {
        if (entry->second) return;
        abDict.erase(entry);  // its bundle was unloaded behind our back: open it again
    }
    const std::string loadPath = BundlePathOf(name);
    // A refused name never reaches the file system; it yields null and shares the failure path
    // below.
    Engine::AssetBundle* bundle = IsSafeModuleName(name) ? Engine::AssetBundle::LoadFromFile(loadPath) : nullptr;
    if (!bundle) {
        Engine::Log::Info("------模块加载失败----- loadPath = " + loadPath);
        return;
    }
    // emplace does not replace an existing key, which is why a dead entry had to be erased above.
    abDict.emplace(name, Engine::Ref<Engine::AssetBundle>(bundle));
}

void LuaManager::UnLoadLuaAssetBundle(const std::string& module) {
    if (AssetBundleMgr::SimulateAssetBundleInEditor) return;
    const auto entry = abDict.find(Lower(module));
    if (entry == abDict.end()) return;
    // The reference is moved out and the entry erased before unloading, so a lookup made meanwhile
    // no longer finds the bundle.
    Engine::Ref<Engine::AssetBundle> bundle = std::move(entry->second);
    abDict.erase(entry);
    if (bundle) bundle->Unload(true);
}

// ---- restart and teardown -----------------------------------------------------------------

void LuaManager::Reset() {
    // The map is emptied first, then the bundles are unloaded from the local copy, so the loop
    // does not depend on abDict staying unchanged.
    auto bundles = std::move(abDict);
    abDict.clear();
    for (auto& [name, bundle] : bundles)
        if (bundle) bundle->Unload(true);
    reset = true;
    DisposeLuaEnv();
}

void LuaManager::DisposeLogged(LuaEnv& env) {
    try {
        // Errors stop here, so one failing environment does not keep ReleaseRetiredEnvs from
        // handling the rest.
        env.Dispose();
    } catch (const std::exception& error) {
        LogScriptError("disposing the script environment", error);
    }
}

void LuaManager::DisposeLuaEnv() {
    ReleaseRetiredEnvs();
    if (!luaEnv) return;
    // This reference belongs to the environment about to go, so it is dropped while that
    // environment still exists.
    require = LuaRef();
    std::unique_ptr<LuaEnv> env = std::move(luaEnv);
    if (env->IsRunning()) {
        // Lua frames of this environment are still on the call stack and will be returned to, so
        // the object must outlive them.
        retiredEnvs_.push_back(std::move(env));
        return;
    }
    DisposeLogged(*env);
}

void LuaManager::ReleaseRetiredEnvs() {
    // The predicate does the closing as well: an idle environment is disposed and erased, a
    // running one stays for the next pass.
    std::erase_if(retiredEnvs_, [](const std::unique_ptr<LuaEnv>& env) {
        if (env->IsRunning()) return false;
        DisposeLogged(*env);
        return true;
    });
}

void LuaManager::Dispose() { DisposeLuaEnv(); }

// ---- codec --------------------------------------------------------------------------------

void LuaManager::Decrypt(std::span<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    if (secretKey.empty()) {
        Engine::Log::Warning("LuaManager.Decrypt: no secretKey is configured; the bytes are left as they are");
        return;
    }
    // The key is text: one key unit per UTF-16 character of it, as the content was made.
    std::vector<std::uint8_t> key;
    for (const char32_t c : Engine::DecodeUtf8(secretKey)) {
        if (c > 0xFFFF) {
            // Characters above 0xFFFF add two key bytes, the low bytes of their surrogates. For
            // U+1F600 the offset is 0xF600, the surrogates are 0xD83D and 0xDE00, and the key gets
            // 0x3D and 0x00.
            key.push_back(static_cast<std::uint8_t>(0xD800 + ((c - 0x10000) >> 10)));
            key.push_back(static_cast<std::uint8_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            // Only the low 8 bits are kept, so U+4E2D adds 0x2D.
            key.push_back(static_cast<std::uint8_t>(c));
        }
    }
    // The key repeats over the data: with three key bytes, byte 4 is combined with key[1].
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(bytes[i] ^ key[i % key.size()]);
}

// ---- frame and app events -----------------------------------------------------------------

void LuaManager::Update() {
    // This precedes the luaEnv check so that environments retired by a Reset are closed even when
    // no new one was started.
    ReleaseRetiredEnvs();
    if (!luaEnv) return;
    Bind::Tick(luaEnv->L());
    LuaTimer::tick(Engine::Time::unscaledDeltaTime());
    // A timer handler may have reset the host.
    if (luaEnv && network) network->UpdateNetwork();
}

void LuaManager::OnApplicationQuit() {
    if (reset || !luaEnv) return;
    try {
        // The lookup sits inside the try because metamethods on GameMain can raise script errors
        // too.
        LuaRef handler = GetGlobalFunction("GameMain", "OnApplicationQuit");
        if (!handler) return;  // optional
        handler.Push(luaEnv->L());
        luaEnv->Call(0, 0);
    } catch (const std::exception& error) {
        LogScriptError("GameMain.OnApplicationQuit", error);
    }
}

void LuaManager::OnApplicationFocus(bool hasFocus) {
    if (reset || !luaEnv) return;
    LuaRef handler = GetGlobalFunction("GameMain", "OnApplicationFocus");
    if (!handler) return;
    lua_State* L = luaEnv->L();
    handler.Push(L);
    lua_pushboolean(L, hasFocus ? 1 : 0);
    luaEnv->Call(1, 0);  // a script error reaches the frame loop's log
}

void LuaManager::OnReceivedMessage(const std::string& text) {
    if (!luaEnv) return;
    try {
        LuaRef handler = GetGlobalFunction("GameMain", "OnReceivedMessage");
        if (!handler) {  // optional; the message has nowhere to go
            Engine::Log::Warning("GameMain.OnReceivedMessage is not defined; a message was dropped");
            return;
        }
        lua_State* L = luaEnv->L();
        handler.Push(L);
        // Passing the length keeps any NUL bytes in the message, where a C-string push would cut
        // it short.
        lua_pushlstring(L, text.data(), text.size());
        luaEnv->Call(1, 0);
    } catch (const std::exception& error) {
        LogScriptError("GameMain.OnReceivedMessage", error);
    }
}

}  // namespace Orvane

#pragma once
// Fixture of the script host tests: a fresh runtime whose package folder is a temporary
// folder, a bundle folder that LoadABPath points at, script module bundles written with
// libzip, and a clean LuaManager and bundle manager before and after every test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "resources/AssetBundleMgr.h"
#include "resources/BundleFixture.h"
#include "script/LuaManager.h"
#include "script/LuaTimer.h"
#include "script/ScriptTypes.h"
#include "support/TempDir.h"

namespace ScriptTest {

using Orvane::LuaManager;

/// A script module bundle: (file path as in require, chunk text), e.g. {"Start/Lua/GameMain.lua", "..."}.
using Scripts = std::vector<std::pair<std::string, std::string>>;

class ScriptHostTest : public ::testing::Test {
protected:
    ScriptHostTest() {
        RegisterScriptTypes();
        Clean();
        Orvane::AssetBundleMgr::LoadABPath = (package.path() / "bundles").generic_string();
        LuaManager::gameParamProvider = nullptr;
    }
    ~ScriptHostTest() override {
        if (LuaManager* manager = LuaManager::CurrentInstance()) manager->Reset();
        LuaManager::abDict.clear();
        Clean();
        Orvane::AssetBundleMgr::LoadABPath.clear();
        LuaManager::gameParamProvider = nullptr;
        LuaManager::secretKey.clear();
    }

    static Engine::RuntimeOptions Options(const std::filesystem::path& packageFolder) {
        Engine::RuntimeOptions o;
        o.randomSeed = 1234;
        o.packageFolder = packageFolder;
        return o;
    }

    /// Writes the module bundle luabytes/<name> holding each script as
    /// "assets/luabytes/<path>.bytes".
    void WriteModule(const std::string& name, const Scripts& scripts) {
        std::string index = "{\"name\": " + ResourcesTest::Quoted("luabytes/" + name) + ", \"assets\": [";
        std::vector<std::pair<std::string, std::string>> entries;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string entry = "s" + std::to_string(i);
            if (i) index += ", ";
            index += "{\"path\": " + ResourcesTest::Quoted("assets/luabytes/" + scripts[i].first + ".bytes") +
                     ", \"kind\": \"text\", \"entry\": " + ResourcesTest::Quoted(entry) + "}";
            entries.emplace_back(entry, scripts[i].second);
        }
        index += "]}";
        entries.emplace_back("bundle.json", index);
        ResourcesTest::WriteZip(package.path() / "bundles" / "luabytes" / name, entries);
    }

    /// Writes a start module whose GameMain records its calls in the global `calls` list.
    void WriteRecordingStart(const std::string& extraMain = "") {
        WriteModule("start", {{"Start/Lua/GameMain.lua", R"lua(
calls = calls or {}
GameMain = {}
function GameMain.Start(param) calls[#calls + 1] = "Start:" .. tostring(param) end
function GameMain.OnApplicationQuit() calls[#calls + 1] = "Quit" end
function GameMain.OnApplicationFocus(f) calls[#calls + 1] = "Focus:" .. tostring(f) end
function GameMain.OnReceivedMessage(text) received = text end
)lua" + extraMain}});
    }

    /// Runs `expression` in the environment and returns it with tostring ("<no env>" without one).
    std::string Eval(const std::string& expression) {
        LuaManager* manager = LuaManager::CurrentInstance();
        if (!manager || !manager->luaEnv) return "<no env>";
        lua_State* L = manager->luaEnv->L();
        const std::string chunk = "return tostring(" + expression + ")";
        if (luaL_loadstring(L, chunk.c_str()) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) {
            std::string error = lua_tostring(L, -1);
            lua_pop(L, 1);
            return "<error: " + error + ">";
        }
        std::string value = lua_tostring(L, -1);
        lua_pop(L, 1);
        return value;
    }

    /// The recorded GameMain calls, joined with ",".
    std::string Calls() { return Eval("table.concat(calls or {}, ',')"); }

    LuaManager& Manager() { return *LuaManager::Instance(); }

    TestSupport::TempDir package{"orvane-script"};
    Engine::Runtime runtime{Options(package.path())};

private:
    static void Clean() {
        Orvane::AssetBundleMgr::DropPending();
        Orvane::AssetBundleMgr::Reset();
        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = false;
    }
};

}  // namespace ScriptTest

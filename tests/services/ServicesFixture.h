#pragma once
// Fixture of the platform-service tests: a fresh runtime on empty temporary data and
// package folders, the services' types registered, and a main module run from a plain
// script file (the script host's simulation mode) for the calls into the scripts.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

#include "boot/UpdateManager.h"
#include "engine/core/Runtime.h"
#include "resources/AssetBundleMgr.h"
#include "script/LuaManager.h"
#include "services/ServicesTypes.h"
#include "support/TempDir.h"
#include "support/Wait.h"

namespace ServicesTest {

namespace fs = std::filesystem;

inline void Put(const fs::path& file, std::string_view content) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
}

inline std::string Slurp(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

class ServicesFixture : public ::testing::Test {
protected:
    ServicesFixture() { Orvane::RegisterServicesTypes(); }
    ~ServicesFixture() override {
        if (Orvane::LuaManager* lua = Orvane::LuaManager::CurrentInstance()) lua->Reset();
        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = false;
        Orvane::LuaManager::simulationScriptsFolder.clear();
        Orvane::LuaManager::gameParamProvider = nullptr;
    }

    static Engine::RuntimeOptions Options(const fs::path& root) {
        Engine::RuntimeOptions o;
        o.randomSeed = 1234;
        o.dataFolder = root / "data";
        o.packageFolder = root / "package";
        fs::create_directories(o.dataFolder);
        fs::create_directories(o.packageFolder);
        return o;
    }

    /// Sets the update manager's debug-log switch (config.txt "openLog").
    static void OpenLog(bool open) { Orvane::UpdateManager::Instance()->openLog = open; }

    void Step() { runtime.Step(0.02f); }
    /// Steps frames until `done` holds (bounded by wall time, generously).
    bool StepUntil(const std::function<bool()>& done) {
        return TestSupport::StepUntil(done, [this] { Step(); });
    }

    /// Starts the scripts with `main` as Start/Lua/GameMain.lua; false when they failed.
    bool StartScripts(const std::string& main) {
        Put(temp.path() / "lua/Start/Lua/GameMain.lua", main);
        Orvane::AssetBundleMgr::SimulateAssetBundleInEditor = true;
        Orvane::LuaManager::simulationScriptsFolder = (temp.path() / "lua").string();
        Orvane::LuaManager::Instance()->StartGame();
        return Orvane::LuaManager::Instance()->gameStarted;
    }

    /// Runs `chunk` in the scripts' environment; the error text, or "" when it ran.
    std::string Run(const std::string& chunk) {
        lua_State* L = Orvane::LuaManager::Instance()->luaEnv->L();
        if (luaL_loadstring(L, chunk.c_str()) == LUA_OK && lua_pcall(L, 0, 0, 0) == LUA_OK) return {};
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    /// A global of the scripts as a string (nil reads "nil").
    std::string Global(const char* name) {
        lua_State* L = Orvane::LuaManager::Instance()->luaEnv->L();
        const int top = lua_gettop(L);
        lua_getglobal(L, name);
        std::string value = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
        lua_settop(L, top);
        return value;
    }

    fs::path data() const { return temp.path() / "data"; }
    fs::path package() const { return temp.path() / "package"; }

    TestSupport::TempDir temp{"orvane-services"};
    Engine::Runtime runtime{Options(temp.path())};
};

}  // namespace ServicesTest

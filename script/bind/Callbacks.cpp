// Script functions as host callbacks, host functions as script functions, and the traceback
// handler of every call into Lua.
#include <array>
#include <cstdint>
#include <string_view>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Errors.h"
#include "script/bind/BindInternal.h"
#include "script/bind/ScriptError.h"

namespace Orvane::Bind::detail {

namespace {

// message handler: {message, traceback}
int Traceback(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        lua_pushvalue(L, 1);
    } else {
        luaL_tolstring(L, 1, nullptr);
    }
    luaL_traceback(L, L, nullptr, 1);
    lua_createtable(L, 2, 0);
    lua_insert(L, -3);
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    return 1;
}

class DepthCount {
public:
    explicit DepthCount(HostShared& host) : host_(host) { ++host_.callbackDepth; }
    DepthCount(const DepthCount&) = delete;
    DepthCount& operator=(const DepthCount&) = delete;
    ~DepthCount() { --host_.callbackDepth; }

private:
    HostShared& host_;
};

/// Pushes the arguments of a direct call onto the Lua stack.
class LuaArgumentSink final : public Engine::ArgumentSink {
public:
    LuaArgumentSink(State& state, lua_State* L) : state_(state), L_(L) {}
    void Add(const Engine::Value& value) override { PushValue(state_, L_, value); }
    void AddBool(bool value) override { lua_pushboolean(L_, value); }
    void AddInt(std::int64_t value) override { lua_pushinteger(L_, static_cast<lua_Integer>(value)); }
    void AddFloat(double value) override { lua_pushnumber(L_, static_cast<lua_Number>(value)); }
    void AddString(std::string_view value) override { lua_pushlstring(L_, value.data(), value.size()); }

private:
    State& state_;
    lua_State* L_;
};

/// A script function held by the host: a registry reference, released when the last callback
/// copy dies. Calls go through lua_pcall with the traceback handler, on the main thread only.
class ScriptFunction final : public Engine::DirectFunction {
public:
    ScriptFunction(std::shared_ptr<HostShared> host, int ref) : host_(std::move(host)), ref_(ref) {}
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;
    ~ScriptFunction() override { host_->Release(ref_); }

    Engine::Value CallDirect(std::size_t count, PushArguments push, void* context) const override {
        HostShared& host = *host_;
        lua_State* L = host.L;
        if (!L || !host.state)
            throw Engine::InvalidOperationError("script function called after its Lua state was closed");
        if (std::this_thread::get_id() != host.mainThread)
            throw Engine::InvalidOperationError("script function called off the main thread");
        State& state = *host.state;
        const int base = lua_gettop(L);
        if (count > 16 && !lua_checkstack(L, static_cast<int>(count) + 4))
            throw Engine::InvalidOperationError("Lua stack overflow calling a script function");
        lua_pushcfunction(L, Traceback);
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
        int rc;
        try {
            LuaArgumentSink sink(state, L);
            push(sink, context);
            DepthCount depth(host);
            rc = lua_pcall(L, static_cast<int>(count), 1, base + 1);
            if (rc != LUA_OK) ThrowScriptError(L, -1);
            if (lua_isnil(L, -1)) {
                lua_settop(L, base);
                return Engine::Value();
            }
            Engine::Value result = ToValue(state, L, -1);
            lua_settop(L, base);
            return result;
        } catch (...) {
            lua_settop(L, base);
            throw;
        }
    }

private:
    std::shared_ptr<HostShared> host_;
    int ref_;
};

struct HostFunctionHolder {
    std::shared_ptr<const Engine::Callable> fn;
};

int HostFunctionGc(lua_State* L) {
    static_cast<HostFunctionHolder*>(lua_touserdata(L, 1))->~HostFunctionHolder();
    return 0;
}

int CallHostFunction(lua_State* L) {
    auto* holder = static_cast<HostFunctionHolder*>(lua_touserdata(L, lua_upvalueindex(1)));
    State& state = GetState(L);
    return Guarded(L, [&]() -> int {
        const int n = lua_gettop(L);
        std::vector<Engine::Value> args;
        args.reserve(static_cast<std::size_t>(n));
        for (int i = 1; i <= n; ++i) args.push_back(ToValue(state, L, i));
        const Engine::Value result = (*holder->fn)(args);
        return PushValue(state, L, result);
    });
}

}  // namespace

void PushTracebackHandler(lua_State* L) { lua_pushcfunction(L, Traceback); }

void ThrowScriptError(lua_State* L, int index) {
    index = lua_absindex(L, index);
    std::string message;
    std::string traceback;
    if (lua_istable(L, index)) {
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        if (const char* m = lua_tostring(L, -2)) message = m;
        if (const char* t = lua_tostring(L, -1)) traceback = t;
        lua_pop(L, 2);
    } else if (const char* m = lua_tostring(L, index)) {
        message = m;
    } else {
        message = "script error (no message)";
    }
    throw Engine::ScriptError(std::move(message), std::move(traceback));
}

Engine::Value MakeScriptFunction(State& state, lua_State* L, int index) {
    lua_pushvalue(L, index);
    const int ref = state.shared->Ref(L);
    return Engine::Value::Function(Engine::DirectCallable{std::make_shared<const ScriptFunction>(state.shared, ref)});
}

void PushHostFunction(State& state, lua_State* L, const std::shared_ptr<const Engine::Callable>& fn) {
    auto* holder = static_cast<HostFunctionHolder*>(lua_newuserdatauv(L, sizeof(HostFunctionHolder), 0));
    new (holder) HostFunctionHolder{fn};
    if (state.functionMetaRef == LUA_NOREF) {
        lua_createtable(L, 0, 1);
        lua_pushcfunction(L, HostFunctionGc);
        lua_setfield(L, -2, "__gc");
        state.functionMetaRef = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, state.functionMetaRef);
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, CallHostFunction, 1);
}

}  // namespace Orvane::Bind::detail

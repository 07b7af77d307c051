// Script functions as host callbacks, host functions as script functions, and the traceback
// handler of every call into Lua.
#include <array>
#include <cstdint>
#include <string_view>
#include <memory>
#include <new>
#include <span>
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


/// A script function held by the host: a registry reference, released when the last callback
/// copy dies. Calls go through lua_pcall with the traceback handler, on the main thread only.
class ScriptFunction final : public Engine::DirectFunction {
public:
    ScriptFunction(std::shared_ptr<HostShared> host, int ref) : host_(std::move(host)), ref_(ref) {}
    ScriptFunction(const ScriptFunction&) = delete;
    ScriptFunction& operator=(const ScriptFunction&) = delete;
    ~ScriptFunction() override { host_->Release(ref_); }

    Engine::Value CallDirect(std::size_t count, PushArguments push, void* context) const override {
        lua_State* T = Enter(count);
        const Frame frame = Begin(T);
        const int base = frame.base;
        Call(T, count, push, context, frame, 1);
        // Stack: [handler,] result.
        if (lua_type(T, -1) == LUA_TNIL) {
            lua_settop(T, base);
            return Engine::Value();
        }
        Engine::Value result;
        try {
            result = ToValue(*host_->state, T, -1);
        } catch (...) {
            lua_settop(T, base);
            throw;
        }
        lua_settop(T, base);
        return result;
    }

    void CallDirectVoid(std::size_t count, PushArguments push, void* context) const override {
        lua_State* T = Enter(count);
        const Frame frame = Begin(T);
        Call(T, count, push, context, frame, 0);
        if (frame.handler != 1) lua_settop(T, frame.base);  // a nested call: drop its handler
    }

    // The common callback: primitives only, no result. Pushes without the sink.
    void CallDirectPrimitives(std::span<const Engine::DirectArgument> args) const override {
        lua_State* T = Enter(args.size());
        const Frame frame = Begin(T);
        lua_rawgeti(T, LUA_REGISTRYINDEX, ref_);
        for (const Engine::DirectArgument& a : args) {
            switch (a.kind) {
                case Engine::DirectArgument::Kind::Bool: lua_pushboolean(T, a.b); break;
                case Engine::DirectArgument::Kind::Int: lua_pushinteger(T, static_cast<lua_Integer>(a.i)); break;
                case Engine::DirectArgument::Kind::Float: lua_pushnumber(T, static_cast<lua_Number>(a.f)); break;
                case Engine::DirectArgument::Kind::String: lua_pushlstring(T, a.data, a.size); break;
                case Engine::DirectArgument::Kind::CString: PushCString(T, a.data, a.size); break;
            }
        }
        Invoke(T, static_cast<int>(args.size()), 0, frame);
        if (frame.handler != 1) lua_settop(T, frame.base);
    }

private:
    /// The thread to call on; raises when the state is closed or this is not the main thread.
    lua_State* Enter(std::size_t count) const {
        const HostShared& host = *host_;
        lua_State* T = host.callThread;
        if (!T || !host.state) [[unlikely]]
            throw Engine::InvalidOperationError("script function called after its Lua state was closed");
        if (ThreadMarker() != host.mainMarker) [[unlikely]]
            throw Engine::InvalidOperationError("script function called off the main thread");
        if (count > 16 && !lua_checkstack(T, static_cast<int>(count) + 4))
            throw Engine::InvalidOperationError("Lua stack overflow calling a script function");
        return T;
    }

    /// The stack top to restore after the call. The outermost call finds only the handler at
    /// slot 1 and leaves only it; a nested one pushes a handler of its own.
    struct Frame {
        int base;     // the top to restore
        int handler;  // the traceback handler's index
    };
    Frame Begin(lua_State* T) const {
        if (host_->callThreadDepth == 0) return Frame{1, 1};
        const int base = lua_gettop(T);
        PushTracebackHandler(T);
        return Frame{base, base + 1};
    }

    /// Pushes the function and the arguments and calls with the frame's handler; leaves
    /// `results` results. On failure restores the stack to the frame's base and raises.
    void Call(lua_State* T, std::size_t count, PushArguments push, void* context, Frame frame, int results) const {
        const int base = frame.base;
        lua_rawgeti(T, LUA_REGISTRYINDEX, ref_);
        try {
            LuaPushSink sink(*host_->state, T);
            push(sink, context);
        } catch (...) {
            lua_settop(T, base);
            throw;
        }
        Invoke(T, static_cast<int>(count), results, frame);
    }

    /// Calls the function below the `count` arguments on top of the stack.
    void Invoke(lua_State* T, int count, int results, Frame frame) const {
        HostShared& host = *host_;
        ++host.callbackDepth;
        ++host.callThreadDepth;
        const int rc = lua_pcall(T, count, results, frame.handler);
        --host.callThreadDepth;
        --host.callbackDepth;
        if (rc != LUA_OK) [[unlikely]] {
            try {
                ThrowScriptError(T, -1);
            } catch (...) {
                lua_settop(T, frame.base);
                throw;
            }
        }
    }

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

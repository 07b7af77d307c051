// Script frame-stepped tasks: a Lua coroutine run as an engine task of a behaviour.
//
// `behaviour:StartCoroutine(fn, ...)` starts fn(...) at once as a Lua coroutine; each value it
// yields says how long to wait before it is resumed: nil (or nothing) the next frame, a number
// or a WaitForSeconds that many seconds of scaled time, a WaitForSecondsRealtime that many
// seconds of real time, and any host value with an IsDone method or isDone property (web
// requests, bundle loads, task handles) until that reports done. The task ends with its
// behaviour's object (or StopCoroutine); a Lua error in it is raised as a ScriptError with the
// coroutine's traceback, which the frame loop logs.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Errors.h"
#include "engine/reflect/Value.h"
#include "engine/tasks/Task.h"
#include "script/bind/BindInternal.h"
#include "script/bind/Binder.h"
#include "script/bind/ScriptError.h"

namespace Orvane::Bind::detail {

namespace {

struct Wait {
    enum class Kind { Done, Frame, Seconds, Realtime, Until } kind = Kind::Done;
    float seconds = 0;
    std::function<bool()> ready;
};

/// The Lua thread of one script task, anchored in the registry while the task lives.
class ScriptCoroutine {
public:
    ScriptCoroutine(std::shared_ptr<HostShared> host, lua_State* thread, int ref, int initialArgs)
        : host_(std::move(host)), thread_(thread), ref_(ref), pendingArgs_(initialArgs) {}
    ScriptCoroutine(const ScriptCoroutine&) = delete;
    ScriptCoroutine& operator=(const ScriptCoroutine&) = delete;
    ~ScriptCoroutine() { host_->Release(ref_); }

    Wait Resume() {
        lua_State* L = host_->L;
        if (!L || !host_->state) return {};
        const int args = pendingArgs_;
        pendingArgs_ = 0;
        int results = 0;
        ++host_->callbackDepth;
        const int rc = lua_resume(thread_, L, args, &results);
        --host_->callbackDepth;
        if (rc == LUA_OK) {
            lua_pop(thread_, results);
            return {};
        }
        if (rc != LUA_YIELD) {
            std::string message = lua_tostring(thread_, -1) ? lua_tostring(thread_, -1) : "script task error";
            luaL_traceback(L, thread_, nullptr, 0);
            std::string traceback = lua_tostring(L, -1);
            lua_pop(L, 1);
            lua_settop(thread_, 0);
            throw Engine::ScriptError(std::move(message), std::move(traceback));
        }
        Wait wait = Interpret(*host_->state, results);
        lua_pop(thread_, results);
        ready_ = std::move(wait.ready);
        return wait;
    }

    /// Whether the current IsDone wait is over.
    bool Ready() const { return !ready_ || ready_(); }

private:
    Wait Interpret(State& state, int results) {
        Wait wait;
        wait.kind = Wait::Kind::Frame;
        if (results == 0) return wait;
        const int index = -results;
        switch (lua_type(thread_, index)) {
            case LUA_TNIL: return wait;
            case LUA_TNUMBER:
                wait.kind = Wait::Kind::Seconds;
                wait.seconds = static_cast<float>(lua_tonumber(thread_, index));
                return wait;
            default: break;
        }
        const Handle* h = ToHandle(thread_, index);
        if (h && !h->closed) {
            if (const auto* s = h->value.Unbox<Engine::WaitForSeconds>()) {
                wait.kind = Wait::Kind::Seconds;
                wait.seconds = s->seconds;
                return wait;
            }
            if (const auto* s = h->value.Unbox<Engine::WaitForSecondsRealtime>()) {
                wait.kind = Wait::Kind::Realtime;
                wait.seconds = s->seconds;
                return wait;
            }
            const Engine::MethodInfo* isDone = h->type->FindMethod("IsDone");
            const Engine::PropertyInfo* isDoneProperty = h->type->FindProperty("isDone");
            if (isDone || isDoneProperty) {
                wait.kind = Wait::Kind::Until;
                wait.ready = [value = h->value, isDone, isDoneProperty]() -> bool {
                    if (value.IsNil()) return true;  // a destroyed engine object is done
                    // A wait whose test fails is over: the script resumes and sees the failure itself.
                    try {
                        const Engine::Value done = isDone ? isDone->Call(value, {}) : isDoneProperty->Get(value);
                        return done.kind() != Engine::ValueKind::Bool || done.AsBool();
                    } catch (const std::exception&) {
                        return true;
                    }
                };
                return wait;
            }
        }
        (void)state;
        throw Engine::ScriptError("script task yielded a " + LuaTypeName(thread_, index) +
                                      "; yield nil, seconds, a WaitForSeconds or something with IsDone",
                                  "");
    }

    std::shared_ptr<HostShared> host_;
    lua_State* thread_;
    int ref_;
    int pendingArgs_;
    std::function<bool()> ready_;
};

// The wait predicate stays in the coroutine object: only trivially copyable values cross the
// co_await expressions.
Engine::Task Run(std::shared_ptr<ScriptCoroutine> co) {
    ScriptCoroutine* self = co.get();
    for (;;) {
        const Wait wait = self->Resume();
        const Wait::Kind kind = wait.kind;
        const float seconds = wait.seconds;
        if (kind == Wait::Kind::Done) co_return;
        if (kind == Wait::Kind::Frame) {
            co_await Engine::NextFrame{};
        } else if (kind == Wait::Kind::Seconds) {
            co_await Engine::WaitForSeconds{seconds};
        } else if (kind == Wait::Kind::Realtime) {
            co_await Engine::WaitForSecondsRealtime{seconds};
        } else {
            co_await Engine::WaitUntil{[self] { return self->Ready(); }};
        }
    }
}

}  // namespace

int StartScriptTask(lua_State* L) {
    State& state = GetState(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    const int args = lua_gettop(L) - 2;
    lua_State* thread = lua_newthread(L);
    const int ref = state.shared->Ref(L);
    lua_pushvalue(L, 2);
    lua_xmove(L, thread, 1);
    for (int i = 0; i < args; ++i) {
        lua_pushvalue(L, 3 + i);
        lua_xmove(L, thread, 1);
    }
    return Guarded(L, [&]() -> int {
        auto* behaviour = ToObject<Engine::Behaviour>(L, 1);
        if (!behaviour) throw Engine::InvalidOperationError("StartCoroutine: the behaviour has been destroyed");
        auto co = std::make_shared<ScriptCoroutine>(state.shared, thread, ref, args);
        const Engine::TaskHandle handle = behaviour->StartTask(Run(std::move(co)));
        return PushValue(state, L, Engine::Value::Box(handle));
    });
}

int StopScriptTask(lua_State* L) {
    return Guarded(L, [&]() -> int {
        auto* behaviour = ToObject<Engine::Behaviour>(L, 1);
        if (!behaviour) throw Engine::InvalidOperationError("StopCoroutine: the behaviour has been destroyed");
        const Handle* h = ToHandle(L, 2);
        const auto* handle = h ? h->value.Unbox<Engine::TaskHandle>() : nullptr;
        if (!handle) throw Engine::ArgumentError("StopCoroutine: expected the handle StartCoroutine returned");
        behaviour->StopTask(*handle);
        return 0;
    });
}

}  // namespace Orvane::Bind::detail

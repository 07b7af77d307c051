#pragma once
// The script environment: one Lua 5.4 state with the standard libraries, the binder's `Host`
// table and global `IsNull`, and a traceback handler for every call the host makes into it.
//
//   auto env = Orvane::LuaEnv::Create();          // null when no state could be made
//   env->DoString("x = 1", "chunk");              // Engine::ScriptError on a script error
//   Orvane::LuaRef f = env->Global("GameMain.Start");
//
// Calls from the host go through lua_pcall with the handler, so a script error reaches the
// host as Engine::ScriptError carrying the message and the Lua traceback, never as a
// longjmp through host frames. Dispose (or the destructor) lets the binder forget the state
// and closes it; references taken from it (LuaRef) turn empty at that moment.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <lua.hpp>

namespace Orvane {

/// Shared between an environment and the references taken from it: L is cleared when the
/// environment is disposed.
struct LuaStateToken {
    lua_State* L = nullptr;
};

/// A registry reference to one Lua value; released when dropped, empty once its environment
/// is gone. Move-only.
class LuaRef {
public:
    LuaRef() = default;
    /// Takes the value on top of the stack of `token`'s state (popped); nil gives an empty ref.
    explicit LuaRef(std::shared_ptr<LuaStateToken> token);
    ~LuaRef();
    LuaRef(LuaRef&& other) noexcept;
    LuaRef& operator=(LuaRef&& other) noexcept;
    LuaRef(const LuaRef&) = delete;
    LuaRef& operator=(const LuaRef&) = delete;

    /// Holds a value and its environment is still open.
    explicit operator bool() const noexcept { return token_ && token_->L && ref_ != LUA_NOREF; }
    /// The state, or null when empty.
    lua_State* state() const noexcept { return *this ? token_->L : nullptr; }
    /// Pushes the value (nil when empty and a state is given).
    void Push(lua_State* L) const;
    /// The Lua type of the value (LUA_TNIL when empty).
    int Type() const;

private:
    void Release() noexcept;
    std::shared_ptr<LuaStateToken> token_;
    int ref_ = LUA_NOREF;
};

class LuaEnv {
public:
    /// A new environment, or null when the state cannot be made or the libraries cannot be
    /// opened (out of memory).
    static std::unique_ptr<LuaEnv> Create();

    /// Takes ownership of `L` (Create makes it).
    explicit LuaEnv(lua_State* L);
    ~LuaEnv();
    LuaEnv(const LuaEnv&) = delete;
    LuaEnv& operator=(const LuaEnv&) = delete;

    /// The state; null after Dispose.
    lua_State* L() const noexcept { return token_->L; }
    const std::shared_ptr<LuaStateToken>& token() const noexcept { return token_; }

    /// Loads `chunk` (source text or a precompiled chunk) under `chunkName` and runs it,
    /// dropping its results. Engine::ScriptError on a load or run error;
    /// Engine::InvalidOperationError after Dispose.
    void DoString(std::string_view chunk, const std::string& chunkName);
    /// As DoString for bytes, keeping the chunk's first result (empty ref when it returned
    /// nothing or nil).
    LuaRef DoBuffer(std::span<const std::uint8_t> chunk, const std::string& chunkName);

    /// Calls the function lying below `nargs` arguments on top of the stack, with the
    /// traceback handler, leaving `nresults` results. On a script error the function and
    /// arguments are popped and Engine::ScriptError is thrown.
    void Call(int nargs, int nresults);

    /// The value at a dotted path below the global table ("GameMain.Start"); empty when a
    /// step is missing or not a table. Reads use metamethods (__index), so a script error
    /// there is thrown as Engine::ScriptError.
    LuaRef Global(std::string_view path);
    /// The value at a dotted path below the table `from` refers to; as Global.
    LuaRef Lookup(const LuaRef& from, std::string_view path);

    /// Adds `searcher` to package.searchers at `position` (1-based; later ones move up).
    void AddSearcher(lua_CFunction searcher, int position);
    /// Sets package.preload[name] = opener.
    void Preload(const char* name, lua_CFunction opener);

    /// Whether Lua code of this state is running now (a host call, a script frame on its main
    /// thread's stack, or a host callback or script task on the binder's threads): closing
    /// it then would pull the state from under that code.
    bool IsRunning() const noexcept;

    /// Lets the binder forget the state and closes it. Further calls do nothing (Dispose) or
    /// raise InvalidOperationError (the running operations). An error of the binder's
    /// clean-up is thrown after the state has been closed all the same.
    void Dispose();

private:
    lua_State* Checked() const;
    /// The value at `path` below the table on top of the stack (popped).
    LuaRef Walk(std::string_view path);

    std::shared_ptr<LuaStateToken> token_;
    int callDepth_ = 0;
};

}  // namespace Orvane

#include "script/LuaEnv.h"

#include <exception>
#include <string>
#include <utility>

#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "script/LuaStateMemory.h"
#include "script/bind/Binder.h"
#include "script/bind/ScriptError.h"

namespace Orvane {

namespace {

// Message handler of every host call: turns the error into {message, traceback}.
int TracebackHandler(lua_State* L) {
    if (lua_type(L, 1) == LUA_TSTRING) {
        lua_pushvalue(L, 1);
    } else if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
        // the converted message is on top
    } else {
        lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    // Level 0 is this handler itself; level 1 starts the trace just below it.
    luaL_traceback(L, L, nullptr, 1);
    lua_createtable(L, 2, 0);
    // The order is now table, message, traceback: the table is at -3 for the first store and, once
    // the traceback is popped, at -2 for the second.
    lua_insert(L, -3);
    lua_rawseti(L, -3, 2);
    lua_rawseti(L, -2, 1);
    return 1;
}

// Reads the {message, traceback} pair (or a plain message) on top, pops it, and throws.
[[noreturn]] void ThrowScriptError(lua_State* L) {
    std::string message;
    std::string traceback;
    // A failed luaL_loadbufferx never passes through TracebackHandler, so a syntax error arrives
    // as a plain string and is thrown with an empty traceback.
    if (lua_istable(L, -1)) {
        lua_rawgeti(L, -1, 1);
        if (const char* m = lua_tostring(L, -1)) message = m;
        lua_rawgeti(L, -2, 2);
        if (const char* t = lua_tostring(L, -1)) traceback = t;
        lua_pop(L, 3);
    } else {
        if (const char* m = lua_tostring(L, -1)) message = m;
        else message = "(error object is not a string)";
        lua_pop(L, 1);
    }
    throw Engine::ScriptError(std::move(message), std::move(traceback));
}

// Scripts' print: the arguments as tostring shows them, tab-separated, as an information
// line of the host log (so it lands in orvane.log too).
int LogPrint(lua_State* L) {
    std::string line;
    const int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) {
        std::size_t length = 0;
        const char* text = luaL_tolstring(L, i, &length);
        if (i > 1) line += '\t';
        line.append(text, length);
        lua_pop(L, 1);
    }
    Engine::Log::Info(line);
    return 0;
}

// Opens the standard libraries and the binder's surface under protection, so that running
// out of memory there is a failed creation instead of a panic.
int OpenEverything(lua_State* L) {
    luaL_openlibs(L);
    lua_register(L, "print", &LogPrint);
    Bind::OpenHost(L);
    return 0;
}

}  // namespace

// ---- LuaRef -----------------------------------------------------------------------------

LuaRef::LuaRef(std::shared_ptr<LuaStateToken> token) : token_(std::move(token)) {
    lua_State* L = token_ ? token_->L : nullptr;
    if (!L) return;
    // luaL_ref would answer LUA_REFNIL for nil, which is not LUA_NOREF, and operator bool would
    // then report a held value.
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    ref_ = luaL_ref(L, LUA_REGISTRYINDEX);
}

LuaRef::~LuaRef() { Release(); }

LuaRef::LuaRef(LuaRef&& other) noexcept : token_(std::move(other.token_)), ref_(std::exchange(other.ref_, LUA_NOREF)) {}

LuaRef& LuaRef::operator=(LuaRef&& other) noexcept {
    if (this != &other) {
        Release();
        token_ = std::move(other.token_);
        ref_ = std::exchange(other.ref_, LUA_NOREF);
    }
    return *this;
}

void LuaRef::Release() noexcept {
    // Once the environment is disposed its registry is gone too, so the slot number is just
    // forgotten.
    if (token_ && token_->L && ref_ != LUA_NOREF) luaL_unref(token_->L, LUA_REGISTRYINDEX, ref_);
    ref_ = LUA_NOREF;
    token_.reset();
}

void LuaRef::Push(lua_State* L) const {
    if (*this) lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    else lua_pushnil(L);
}

int LuaRef::Type() const {
    lua_State* L = state();
    if (!L) return LUA_TNIL;
    Push(L);
    const int type = lua_type(L, -1);
    lua_pop(L, 1);
    return type;
}

// ---- LuaEnv -----------------------------------------------------------------------------

std::unique_ptr<LuaEnv> LuaEnv::Create() {
    lua_State* L = NewPooledLuaState();
    if (!L) return nullptr;
    auto env = std::make_unique<LuaEnv>(L);
    lua_pushcfunction(L, &OpenEverything);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) return nullptr;  // the destructor closes the state
    return env;
}

LuaEnv::LuaEnv(lua_State* L) : token_(std::make_shared<LuaStateToken>()) { token_->L = L; }

LuaEnv::~LuaEnv() {
    try {
        Dispose();
    } catch (const std::exception&) {
        // The state is closed either way; a destructor reports nothing.
    }
}

lua_State* LuaEnv::Checked() const {
    if (!token_->L) throw Engine::InvalidOperationError("the script environment has been disposed");
    return token_->L;
}

void LuaEnv::Call(int nargs, int nresults) {
    lua_State* L = Checked();
    // With 5 values on the stack and nargs 2, the function is at 3. The handler goes in at 3 and
    // pushes the function to 4, so the results, or the error value, start at 4. Removing slot 3
    // afterwards moves them down to where the function was.
    const int base = lua_gettop(L) - nargs;  // index of the function
    lua_pushcfunction(L, &TracebackHandler);
    lua_insert(L, base);
    ++callDepth_;
    const int status = lua_pcall(L, nargs, nresults, base);
    --callDepth_;
    lua_remove(L, base);
    if (status != LUA_OK) ThrowScriptError(L);
}

void LuaEnv::DoString(std::string_view chunk, const std::string& chunkName) {
    lua_State* L = Checked();
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), chunkName.c_str(), nullptr) != LUA_OK) ThrowScriptError(L);
    Call(0, 0);
}

LuaRef LuaEnv::DoBuffer(std::span<const std::uint8_t> chunk, const std::string& chunkName) {
    lua_State* L = Checked();
    if (luaL_loadbufferx(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), chunkName.c_str(), nullptr) !=
        LUA_OK)
        ThrowScriptError(L);
    Call(0, 1);
    return LuaRef(token_);
}

// GetPath(table, path): the value at the dotted path below table, nil when a step is missing
// or not a table. Reads go through metamethods, so it runs under lua_pcall.
static int GetPath(lua_State* L) {
    std::size_t length = 0;
    const char* path = lua_tolstring(L, 2, &length);
    lua_settop(L, 1);
    std::size_t start = 0;
    while (true) {
        if (!lua_istable(L, -1)) {
            lua_pushnil(L);
            return 1;
        }
        // For "GameMain.Start" the first pass reads bytes 0 to 7 and sets start to 9; the second
        // ends at 14, the length, and returns that value.
        std::size_t end = start;
        while (end < length && path[end] != '.') ++end;
        lua_pushlstring(L, path + start, end - start);
        lua_gettable(L, -2);
        if (end >= length) return 1;
        start = end + 1;
    }
}

LuaRef LuaEnv::Walk(std::string_view path) {
    lua_State* L = Checked();
    lua_pushcfunction(L, &GetPath);
    // Puts GetPath below the table already on top, giving function, table, path as Call expects.
    lua_insert(L, -2);
    lua_pushlstring(L, path.data(), path.size());
    Call(2, 1);
    return LuaRef(token_);
}

LuaRef LuaEnv::Global(std::string_view path) {
    lua_State* L = Checked();
    lua_pushglobaltable(L);
    return Walk(path);
}

LuaRef LuaEnv::Lookup(const LuaRef& from, std::string_view path) {
    lua_State* L = Checked();
    // An empty `from` pushes nil, which GetPath answers with nil, so the result is an empty ref
    // and not an error.
    from.Push(L);
    return Walk(path);
}

void LuaEnv::AddSearcher(lua_CFunction searcher, int position) {
    lua_State* L = Checked();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "searchers");
    // table.insert(package.searchers, position, searcher), done by hand
    const lua_Integer count = static_cast<lua_Integer>(lua_rawlen(L, -1));
    // Runs from the top down so that no entry is overwritten before it has moved: with 4 entries
    // and position 2, 4 goes to 5, 3 to 4, 2 to 3, and slot 2 is free.
    for (lua_Integer i = count; i >= position; --i) {
        lua_rawgeti(L, -1, i);
        lua_rawseti(L, -2, i + 1);
    }
    lua_pushcfunction(L, searcher);
    lua_rawseti(L, -2, position);
    lua_pop(L, 2);
}

void LuaEnv::Preload(const char* name, lua_CFunction opener) {
    lua_State* L = Checked();
    lua_getglobal(L, "package");
    lua_getfield(L, -1, "preload");
    lua_pushcfunction(L, opener);
    lua_setfield(L, -2, name);
    lua_pop(L, 2);
}

bool LuaEnv::IsRunning() const noexcept {
    if (callDepth_ > 0) return true;
    lua_State* L = token_->L;
    if (!L) return false;
    // Host callbacks and script tasks run on the binder's own Lua threads.
    if (Bind::InScriptCall(L)) return true;
    lua_Debug frame;
    return lua_getstack(L, 0, &frame) != 0;
}

void LuaEnv::Dispose() {
    lua_State* L = token_->L;
    if (!L) return;
    // Cleared before any clean-up: from here each LuaRef is empty and skips luaL_unref, Checked
    // throws, and a nested Dispose returns at once.
    token_->L = nullptr;
    std::exception_ptr failure;
    try {
        Bind::CloseHost(L);
    } catch (...) {
        // Kept until lua_close has run, so a failing clean-up cannot leave the state open.
        failure = std::current_exception();
    }
    lua_close(L);
    if (failure) std::rethrow_exception(failure);
}

}  // namespace Orvane

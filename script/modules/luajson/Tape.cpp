#include "script/modules/luajson/Tape.h"

#include <climits>

#include "script/modules/luajson/ModuleState.h"

namespace Orvane::LuaRapidJson {

namespace {

int SizeHint(std::uint32_t count) { return count > INT_MAX ? INT_MAX : static_cast<int>(count); }

}  // namespace

void PushTape(lua_State* L, Tape& tape, const char* chars) {
    // Each open container holds its table and, for objects, a pending key.
    if (!lua_checkstack(L, static_cast<int>(2 * tape.maxDepth + 4))) luaL_error(L, "stack overflow");

    const Token* token = tape.tokens.data();
    const Token* const end = token + tape.count;
    Tape::BuildFrame* const frames = tape.buildFrames.data();
    unsigned depth = 0;

    for (; token != end; ++token) {
        switch (token->kind) {
            case TokenKind::Null: PushNull(L); break;
            case TokenKind::False: lua_pushboolean(L, 0); break;
            case TokenKind::True: lua_pushboolean(L, 1); break;
            case TokenKind::Integer: lua_pushinteger(L, token->integer); break;
            case TokenKind::Float: lua_pushnumber(L, token->number); break;
            case TokenKind::String: lua_pushlstring(L, chars + token->offset, token->length); break;
            case TokenKind::Key:
                lua_pushlstring(L, chars + token->offset, token->length);
                continue;  // its value follows
            case TokenKind::Array:
            case TokenKind::Object: {
                const bool object = token->kind == TokenKind::Object;
                lua_createtable(L, object ? 0 : SizeHint(token->count), object ? SizeHint(token->count) : 0);
                SetJsonMetatable(L, -1, !object);
                if (token->count > 0) {
                    frames[depth++] = {1, token->count, object};
                    continue;  // filled by the tokens that follow
                }
                break;
            }
        }
        // A complete value is on top: store it in its container, closing every container that
        // it completes (a closed container is in turn the complete value on top).
        while (depth > 0) {
            Tape::BuildFrame& frame = frames[depth - 1];
            if (frame.object)
                lua_rawset(L, -3);
            else
                lua_rawseti(L, -2, frame.next++);
            if (--frame.remaining > 0) break;
            --depth;
        }
    }
}

}  // namespace Orvane::LuaRapidJson

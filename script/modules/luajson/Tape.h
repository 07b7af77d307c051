#pragma once
// The token tape: a flat record of one JSON value, made by C++ code (the RapidJSON reader or a
// walk over a DOM) and then turned into Lua values by plain code that may raise Lua errors.
//
// Containers carry their element/member count, so tables are created at their final size and
// no end tokens are needed. Strings are (offset, length) into a character buffer that the
// caller keeps alive while the tape is built into Lua values.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orvane::LuaRapidJson {

enum class TokenKind : std::uint8_t { Null, False, True, Integer, Float, String, Key, Array, Object };

/// 16 bytes: a 100 KB document records some 17000 tokens, written once and read once.
struct Token {
    TokenKind kind;
    union {
        std::uint32_t count;   // Array: elements; Object: members
        std::uint32_t length;  // String / Key (RapidJSON's lengths are 32-bit)
    };
    union {
        lua_Integer integer;
        lua_Number number;
        std::size_t offset;  // String / Key: into the character buffer
    };
};

struct Tape {
    std::vector<Token> tokens;      // tokens[0 .. count): the recorded value; the rest is spare
    std::size_t count = 0;
    std::vector<std::size_t> open;  // while building: indices of the containers not yet closed
    unsigned maxDepth = 0;          // deepest nesting recorded

    /// A new token at the end (its fields are not reset).
    Token& Push(TokenKind kind) {
        if (count == tokens.size()) Grow();
        Token& t = tokens[count++];
        t.kind = kind;
        return t;
    }

    struct BuildFrame {
        lua_Integer next;
        std::uint32_t remaining;
        bool object;
    };
    std::vector<BuildFrame> buildFrames;  // sized by Prepare() for PushTape

    void Clear() {
        count = 0;
        open.clear();
        maxDepth = 0;
    }
    /// After recording: sizes what PushTape needs, so that it allocates nothing in C++.
    void Prepare() { buildFrames.resize(maxDepth + 1); }

private:
    void Grow() { tokens.resize(tokens.size() < 256 ? 256 : tokens.size() * 2); }
};

/// Pushes the value recorded in `tape` (strings read from `chars`). Uses the upvalues of the
/// module functions (null sentinel, object/array metatables). Plain code: may raise Lua errors
/// (memory), and holds no C++ object with a destructor. The tape must hold exactly one value.
void PushTape(lua_State* L, Tape& tape, const char* chars);

}  // namespace Orvane::LuaRapidJson

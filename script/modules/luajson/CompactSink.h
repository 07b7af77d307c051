#pragma once
// Encoder events to compact JSON text (no spaces), written straight into a TextBuffer: the
// output of encode / dump without `pretty`. It writes what RapidJSON's Writer writes for the
// same events (strings escape '"', '\\' and bytes below 0x20 only), with less bookkeeping per
// value. Growing the buffer may throw std::bad_alloc, which the encoder catches.
#include <lua.hpp>

#include <charconv>
#include <cstring>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/NumberText.h"

namespace Orvane::LuaRapidJson {

/// Per byte of a string: 0 when written as it is, else the letter after the backslash ('u':
/// \u00XX).
struct EscapeTable {
    char letter[256];
};

constexpr EscapeTable MakeEscapeTable() {
    EscapeTable t{};
    for (int c = 0; c < 0x20; ++c) t.letter[c] = 'u';
    t.letter[static_cast<unsigned char>('\b')] = 'b';
    t.letter[static_cast<unsigned char>('\f')] = 'f';
    t.letter[static_cast<unsigned char>('\n')] = 'n';
    t.letter[static_cast<unsigned char>('\r')] = 'r';
    t.letter[static_cast<unsigned char>('\t')] = 't';
    t.letter[static_cast<unsigned char>('"')] = '"';
    t.letter[static_cast<unsigned char>('\\')] = '\\';
    return t;
}

inline constexpr EscapeTable kEscape = MakeEscapeTable();

class CompactSink {
public:
    explicit CompactSink(TextBuffer& out) : out_(out) {}

    void Null() { Literal("null", 4); }
    void Bool(bool b) { b ? Literal("true", 4) : Literal("false", 5); }
    void Integer(lua_Integer i) {
        char* p = Room(24);
        char* end = p;
        if (i >= 0 && i < 100) {  // ids, counts and small table entries: the common case
            if (i >= 10) *end++ = static_cast<char>('0' + i / 10);
            *end++ = static_cast<char>('0' + i % 10);
        } else {
            end = std::to_chars(p, p + 24, i).ptr;
        }
        Done(p, end, 24);
        comma_ = true;
    }
    void Float(lua_Number d) {
        char text[kFloatTextMax];
        Literal(text, FormatFloat(d, text));
    }
    void String(const char* s, rapidjson::SizeType n) {
        Quoted(s, n);
        comma_ = true;
    }
    void Key(const char* s, rapidjson::SizeType n) {
        Quoted(s, n);
        out_.Put(':');
        comma_ = false;
    }
    void StartObject() { Open('{'); }
    void EndObject(rapidjson::SizeType) { Close('}'); }
    void StartArray() { Open('['); }
    void EndArray(rapidjson::SizeType) { Close(']'); }

private:
    // Room for a separator and n bytes; returns where the value goes.
    char* Room(std::size_t n) {
        char* p = out_.Push(n + 1);
        if (comma_) *p++ = ',';
        return p;
    }
    // Gives back what was reserved at p (of `reserved` bytes) beyond end.
    void Done(char* p, char* end, std::size_t reserved) {
        out_.Pop(reserved + (comma_ ? 0 : 1) - static_cast<std::size_t>(end - p));
    }
    void Literal(const char* s, std::size_t n) {
        char* p = Room(n);
        std::memcpy(p, s, n);
        Done(p, p + n, n);
        comma_ = true;
    }
    void Open(char bracket) {
        char* p = Room(1);
        *p = bracket;
        Done(p, p + 1, 1);
        comma_ = false;
    }
    void Close(char bracket) {
        out_.Put(bracket);
        comma_ = true;
    }
    void Quoted(const char* s, std::size_t n) {
        const std::size_t reserved = 6 * n + 2;  // every byte as \u00XX at worst
        char* const start = Room(reserved);
        char* p = start;
        *p++ = '"';
        for (std::size_t i = 0; i < n; ++i) {  // short strings mostly: a byte loop beats memcpy calls
            const auto c = static_cast<unsigned char>(s[i]);
            const char e = kEscape.letter[c];
            if (e == 0) {
                *p++ = static_cast<char>(c);
                continue;
            }
            *p++ = '\\';
            if (e == 'u') {
                *p++ = 'u';
                *p++ = '0';
                *p++ = '0';
                *p++ = "0123456789ABCDEF"[c >> 4];
                *p++ = "0123456789ABCDEF"[c & 0xF];
            } else {
                *p++ = e;
            }
        }
        *p++ = '"';
        Done(start, p, reserved);
    }

    TextBuffer& out_;
    bool comma_ = false;  // a value was written at this level: the next one needs a ','
};

}  // namespace Orvane::LuaRapidJson

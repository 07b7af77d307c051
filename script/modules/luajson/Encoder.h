#pragma once
// Lua value -> SAX events, shared by encode/dump (to text) and the Document side (to a DOM).
//
// Which tables are arrays: a string "__jsontype" in the metatable decides ("array" means an
// array, any other string an object); otherwise a table with #t > 0 is an array and any other
// table an object, an empty table being an array only with empty_table_as_array. Arrays write
// t[1..#t] (holes as null); objects write their string keys only. Tables are read raw (no
// __index, __len or __pairs), so no Lua code runs while encoding and nothing here raises.
//
// The walk is iterative (no C recursion): open containers are frames in the Workspace and
// their tables stay on the Lua stack. Nesting deeper than max_depth, which is also how a
// cycle ends, stops it with an error.
#include <lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "script/modules/luajson/JsonTypes.h"
#include "script/modules/luajson/ModuleState.h"
#include "script/modules/luajson/NumberText.h"

namespace Orvane::LuaRapidJson {

struct EncodeOptions {
    bool pretty = false;
    bool sortKeys = false;  // byte-wise order of object keys
    bool emptyTableAsArray = false;
    lua_Integer maxDepth = 128;
};

enum class EncodeError { None, UnsupportedType, TooDeep, NotFinite, StringTooLong, StackOverflow, OutOfMemory };

struct EncodeStatus {
    EncodeError error = EncodeError::None;
    int type = LUA_TNONE;  // UnsupportedType: the value's Lua type
    lua_Integer maxDepth = 0;
    const char* text = nullptr;  // EncodeToText: the text written (in ws.out)
    std::size_t size = 0;
    bool Ok() const { return error == EncodeError::None; }
};

/// Events to a RapidJSON Writer / PrettyWriter; floats in the module's number text.
template <typename Writer>
class WriterSink {
public:
    explicit WriterSink(Writer& writer) : w_(writer) {}
    void Null() { w_.Null(); }
    void Bool(bool b) { w_.Bool(b); }
    void Integer(lua_Integer i) { w_.Int64(i); }
    void Float(lua_Number d) {
        char text[kFloatTextMax];
        const std::size_t length = FormatFloat(d, text);
        w_.RawValue(text, length, rapidjson::kNumberType);
    }
    void String(const char* s, rapidjson::SizeType n) { w_.String(s, n); }
    void Key(const char* s, rapidjson::SizeType n) { w_.Key(s, n); }
    void StartObject() { w_.StartObject(); }
    void EndObject(rapidjson::SizeType members) { w_.EndObject(members); }
    void StartArray() { w_.StartArray(); }
    void EndArray(rapidjson::SizeType elements) { w_.EndArray(elements); }

private:
    Writer& w_;
};

/// Events to a document being populated (strings copied into it).
class DocumentSink {
public:
    explicit DocumentSink(JsonDocument& doc) : d_(doc) {}
    void Null() { d_.Null(); }
    void Bool(bool b) { d_.Bool(b); }
    void Integer(lua_Integer i) { d_.Int64(i); }
    void Float(lua_Number d) { d_.Double(d); }
    void String(const char* s, rapidjson::SizeType n) { d_.String(s, n, true); }
    void Key(const char* s, rapidjson::SizeType n) { d_.Key(s, n, true); }
    void StartObject() { d_.StartObject(); }
    void EndObject(rapidjson::SizeType members) { d_.EndObject(members); }
    void StartArray() { d_.StartArray(); }
    void EndArray(rapidjson::SizeType elements) { d_.EndArray(elements); }

private:
    JsonDocument& d_;
};

/// Walks the Lua value at `index` into `sink`. Must run inside a module function (it reads the
/// "__jsontype" key from the upvalues). Leaves the Lua stack as it found it.
template <typename Sink>
class Encoder {
public:
    Encoder(lua_State* L, const EncodeOptions& options, Workspace& ws, Sink& sink)
        : L_(L), options_(options), ws_(ws), sink_(sink) {}

    EncodeStatus Run(int index) noexcept {
        index = lua_absindex(L_, index);
        const int base = lua_gettop(L_);
        try {
            ws_.frames.clear();
            ws_.keys.clear();
            if (!lua_checkstack(L_, 4)) {
                Fail(EncodeError::StackOverflow);
            } else {
                ReadSharedMetatables();
                lua_pushvalue(L_, index);
                bool ok = Value();
                while (ok && !ws_.frames.empty()) ok = Step();
            }
        } catch (const std::bad_alloc&) {
            status_.error = EncodeError::OutOfMemory;
        }
        lua_settop(L_, base);
        return status_;
    }

private:
    enum Kind : int { kArray, kObject, kSortedObject, kByContents };
    using Frame = Workspace::EncodeFrame;

    bool Fail(EncodeError error) {
        status_.error = error;
        return false;
    }

    static bool FitsSize(std::size_t n) { return n <= std::numeric_limits<rapidjson::SizeType>::max(); }

    /// The value on top of the stack: a scalar is written and popped, a table is opened (and
    /// stays on the stack as the new frame's table).
    bool Value() {
        switch (lua_type(L_, -1)) {
            case LUA_TNIL: sink_.Null(); break;
            case LUA_TBOOLEAN: sink_.Bool(lua_toboolean(L_, -1) != 0); break;
            case LUA_TNUMBER: {
                // Integers, and floats with an integral value in the 64-bit range, are written
                // as integers: exactly the numbers lua_tointegerx converts.
                int integral = 0;
                const lua_Integer i = lua_tointegerx(L_, -1, &integral);
                if (integral) {
                    sink_.Integer(i);
                } else {
                    const lua_Number d = lua_tonumber(L_, -1);
                    if (!std::isfinite(d)) return Fail(EncodeError::NotFinite);
                    sink_.Float(d);
                }
                break;
            }
            case LUA_TSTRING: {
                std::size_t n = 0;
                const char* s = lua_tolstring(L_, -1, &n);
                if (!FitsSize(n)) return Fail(EncodeError::StringTooLong);
                sink_.String(s, static_cast<rapidjson::SizeType>(n));
                break;
            }
            case LUA_TLIGHTUSERDATA:
                if (lua_touserdata(L_, -1) == NullSentinel()) {
                    sink_.Null();
                    break;
                }
                status_.type = LUA_TLIGHTUSERDATA;
                return Fail(EncodeError::UnsupportedType);
            case LUA_TTABLE: return Open();
            default: status_.type = lua_type(L_, -1); return Fail(EncodeError::UnsupportedType);
        }
        lua_pop(L_, 1);
        return true;
    }

    /// The kind a table gets from the metatable on top of the stack: by its string __jsontype,
    /// else kByContents.
    Kind MetatableKind() {
        lua_pushvalue(L_, lua_upvalueindex(kJsonTypeKeyUpvalue));
        lua_rawget(L_, -2);
        Kind kind = kByContents;
        if (lua_type(L_, -1) == LUA_TSTRING) {
            std::size_t n = 0;
            const char* s = lua_tolstring(L_, -1, &n);
            kind = n == 5 && std::memcmp(s, "array", 5) == 0 ? kArray : kObject;
        }
        lua_pop(L_, 1);
        return kind;
    }

    /// The module's shared object and array metatables (which decoded and marked tables
    /// carry) are looked at once per encode: no Lua code runs during it to change them.
    void ReadSharedMetatables() {
        for (int i = 0; i < 2; ++i) {
            lua_pushvalue(L_, lua_upvalueindex(i == 0 ? kObjectMetaUpvalue : kArrayMetaUpvalue));
            shared_[i] = lua_topointer(L_, -1);
            sharedKind_[i] = MetatableKind();
            lua_pop(L_, 1);
        }
    }

    Kind Classify(int table) {
        if (lua_getmetatable(L_, table)) {
            const void* mt = lua_topointer(L_, -1);
            for (int i = 0; i < 2; ++i) {
                if (mt == shared_[i] && sharedKind_[i] != kByContents) {
                    lua_pop(L_, 1);
                    return sharedKind_[i];
                }
            }
            const Kind kind = MetatableKind();
            lua_pop(L_, 1);
            if (kind != kByContents) return kind;
        }
        return ClassifyByContents(table);
    }

    Kind ClassifyByContents(int table) {
        if (lua_rawlen(L_, table) > 0) return kArray;
        if (!options_.emptyTableAsArray) return kObject;
        lua_pushnil(L_);
        if (lua_next(L_, table)) {
            lua_pop(L_, 2);
            return kObject;
        }
        return kArray;
    }

    bool Open() {
        if (static_cast<lua_Integer>(ws_.frames.size()) >= options_.maxDepth) {
            status_.maxDepth = options_.maxDepth;
            return Fail(EncodeError::TooDeep);
        }
        // The table, a key, a value and room for Classify, for the next 16 levels at once.
        if (ws_.frames.size() % 16 == 0 && !lua_checkstack(L_, 4 * 16)) return Fail(EncodeError::StackOverflow);
        const int table = lua_gettop(L_);
        Frame frame{kObject, table, 0, 0, 0, 0};
        switch (Classify(table)) {
            case kArray:
                frame.kind = kArray;
                frame.next = 1;
                frame.end = static_cast<lua_Integer>(lua_rawlen(L_, table));
                sink_.StartArray();
                break;
            case kObject:
                if (options_.sortKeys) {
                    frame.kind = kSortedObject;
                    if (!CollectKeys(frame)) return false;
                } else {
                    lua_pushnil(L_);  // first key for lua_next
                }
                sink_.StartObject();
                break;
            case kSortedObject:
            case kByContents: break;
        }
        ws_.frames.push_back(frame);
        opened_ = true;
        return true;
    }

    /// Moves the table's string-keyed values onto the stack above it and records their keys
    /// in byte-wise order.
    bool CollectKeys(Frame& frame) {
        frame.keysBegin = ws_.keys.size();
        lua_pushnil(L_);
        while (lua_next(L_, frame.table)) {
            if (lua_type(L_, -2) != LUA_TSTRING) {
                lua_pop(L_, 1);
                continue;
            }
            std::size_t n = 0;
            const char* key = lua_tolstring(L_, -2, &n);  // kept alive by the table
            if (!FitsSize(n)) return Fail(EncodeError::StringTooLong);
            if (!lua_checkstack(L_, 3)) return Fail(EncodeError::StackOverflow);
            lua_insert(L_, -2);  // the value stays, the key goes on top for lua_next
            ws_.keys.push_back({key, n, lua_gettop(L_) - 1});
        }
        std::sort(ws_.keys.begin() + static_cast<std::ptrdiff_t>(frame.keysBegin), ws_.keys.end(),
                  [](const Workspace::SortedKey& a, const Workspace::SortedKey& b) {
                      const int c = std::memcmp(a.data, b.data, std::min(a.size, b.size));
                      return c != 0 ? c < 0 : a.size < b.size;
                  });
        frame.next = static_cast<lua_Integer>(frame.keysBegin);
        frame.end = static_cast<lua_Integer>(ws_.keys.size());
        return true;
    }

    /// Writes the next member or element of the innermost container, or closes it.
    /// Writes the members or elements of the innermost container up to the next one that is
    /// a table (which becomes the innermost), or to its end (closing it).
    bool Step() {
        const std::size_t depth = ws_.frames.size();
        Frame& frame = ws_.frames.back();  // valid until Value() opens a frame
        // The loops keep the frame's fields in locals (the Lua calls could otherwise change them,
        // as far as the compiler knows) and store them back when a table was opened.
        const int table = frame.table;
        unsigned written = frame.written;
        switch (frame.kind) {
            case kArray: {
                const lua_Integer end = frame.end;
                for (lua_Integer next = frame.next; next <= end;) {
                    lua_rawgeti(L_, table, next++);
                    ++written;
                    opened_ = false;
                    if (!Value()) return false;
                    if (opened_) {
                        Frame& parent = ws_.frames[depth - 1];
                        parent.next = next;
                        parent.written = written;
                        return true;
                    }
                }
                sink_.EndArray(written);
                break;
            }
            case kObject:
                while (lua_next(L_, table)) {
                    if (lua_type(L_, -2) != LUA_TSTRING) {
                        lua_pop(L_, 1);
                        continue;
                    }
                    std::size_t n = 0;
                    const char* key = lua_tolstring(L_, -2, &n);
                    if (!FitsSize(n)) return Fail(EncodeError::StringTooLong);
                    sink_.Key(key, static_cast<rapidjson::SizeType>(n));
                    ++written;
                    opened_ = false;
                    if (!Value()) return false;
                    if (opened_) {
                        ws_.frames[depth - 1].written = written;
                        return true;
                    }
                }
                sink_.EndObject(written);
                break;
            case kSortedObject:
                while (frame.next < frame.end) {
                    const Workspace::SortedKey& key = ws_.keys[static_cast<std::size_t>(frame.next++)];
                    sink_.Key(key.data, static_cast<rapidjson::SizeType>(key.size));
                    ++frame.written;
                    lua_pushvalue(L_, key.value);
                    opened_ = false;
                    if (!Value()) return false;
                    if (opened_) return true;  // `frame` may have moved: not used again
                }
                ws_.keys.resize(frame.keysBegin);
                sink_.EndObject(frame.written);
                break;
            case kByContents: break;
        }
        lua_settop(L_, frame.table - 1);
        ws_.frames.pop_back();
        return true;
    }

    lua_State* L_;
    const EncodeOptions& options_;
    Workspace& ws_;
    Sink& sink_;
    EncodeStatus status_;
    bool opened_ = false;                            // the last Value() opened a table
    const void* shared_[2] = {};                     // the shared object and array metatables
    Kind sharedKind_[2] = {kByContents, kByContents};  // what their __jsontype says
};

/// Reads the options table at `arg` (nil or absent: defaults). Raises "table expected" for
/// anything else, and for a max_depth that is not a non-negative integer.
EncodeOptions ReadEncodeOptions(lua_State* L, int arg);

/// Encodes the value at `index` into ws.out; status.text / status.size give the text.
EncodeStatus EncodeToText(lua_State* L, int index, const EncodeOptions& options, Workspace& ws) noexcept;

/// Replaces `doc` with the value at `index` (unchanged on failure).
EncodeStatus EncodeToDocument(lua_State* L, int index, const EncodeOptions& options, Workspace& ws,
                              JsonDocument& doc) noexcept;

/// Raises the error of a failed encode.
int RaiseEncodeError(lua_State* L, const EncodeStatus& status);

}  // namespace Orvane::LuaRapidJson

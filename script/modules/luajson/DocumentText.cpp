/*
 * Turns a RapidJSON value into either JSON text or a token tape, using the buffers of the caller's
 * Workspace. For text, the value sends its events through an adapter that rewrites doubles and
 * passes everything else to the plain or pretty writer. For the tape, a recursive walk appends
 * tokens in document order and copies string bytes into ws.text. Both entry points clear their
 * buffers first and turn std::bad_alloc into a failed result, so a result holds only until the
 * workspace is used again.
 */
#include "script/modules/luajson/DocumentText.h"

#include <cmath>
#include <cstdint>
#include <new>

#include "script/modules/luajson/NumberText.h"

namespace Orvane::LuaRapidJson {

namespace {

/// Forwards a value's events to a writer, writing doubles by the module's number rules.
template <typename Writer>
class NumberRulesWriter {
public:
    explicit NumberRulesWriter(Writer& writer) : w_(writer) {}

    bool Null() { return w_.Null(); }
    bool Bool(bool b) { return w_.Bool(b); }
    bool Int(int i) { return w_.Int(i); }
    bool Uint(unsigned u) { return w_.Uint(u); }
    bool Int64(std::int64_t i) { return w_.Int64(i); }
    bool Uint64(std::uint64_t u) { return w_.Uint64(u); }
    bool Double(double d) {
        lua_Integer i = 0;
        // A double that FloatAsInteger accepts is written as that integer, the same test the
        // encoder applies to Lua floats.
        if (FloatAsInteger(d, i)) return w_.Int64(i);
        // Returning false makes Accept stop at this value, as JSON has no notation for NaN or
        // infinity.
        if (!std::isfinite(d)) return false;
        char text[kFloatTextMax];
        const std::size_t length = FormatFloat(d, text);
        // RawValue copies the formatted digits unchanged but still lets the writer place commas,
        // colons and indentation.
        return w_.RawValue(text, length, rapidjson::kNumberType);
    }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool copy) { return w_.RawNumber(s, n, copy); }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return w_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return w_.Key(s, n, copy); }
    bool StartObject() { return w_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return w_.EndObject(members); }
    bool StartArray() { return w_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return w_.EndArray(elements); }

private:
    Writer& w_;
};

template <typename Writer>
bool WriteWith(Writer& writer, const JsonValue& value) {
    NumberRulesWriter<Writer> rules(writer);
    return value.Accept(rules);
}

void AddString(Workspace& ws, TokenKind kind, const JsonValue& s) {
    Token& t = ws.tape.Push(kind);
    // The offset is taken before the append: with 5 bytes already stored, a 3-byte string gets
    // offset 5 and length 3. An offset stays right when ws.text grows and moves, where a pointer
    // would not.
    t.offset = ws.text.size();
    t.length = s.GetStringLength();
    ws.text.append(s.GetString(), s.GetStringLength());
}

void Record(const JsonValue& v, Workspace& ws, unsigned depth) {
    Tape& tape = ws.tape;
    // Strings go first because AddString pushes its own token; the push below would add a second
    // one.
    if (v.IsString()) {
        AddString(ws, TokenKind::String, v);
        return;
    }
    Token& t = tape.Push(TokenKind::Null);
    switch (v.GetType()) {
        case rapidjson::kNullType: t.kind = TokenKind::Null; return;
        case rapidjson::kFalseType: t.kind = TokenKind::False; return;
        case rapidjson::kTrueType: t.kind = TokenKind::True; return;
        case rapidjson::kNumberType:
            // IsInt64 also holds for unsigned values up to 9223372036854775807. A larger one, such
            // as 18446744073709551615, is stored as a double and loses precision.
            if (v.IsInt64()) {
                t.kind = TokenKind::Integer;
                t.integer = v.GetInt64();
            } else {
                t.kind = TokenKind::Float;
                t.number = v.GetDouble();  // a double, or a uint64 beyond the integer range
            }
            return;
        case rapidjson::kStringType: return;  // handled above
        case rapidjson::kArrayType:
            t.kind = TokenKind::Array;
            // The token must be filled in before the loop, since pushes made by the recursion may
            // move the tape's storage and leave t dangling.
            t.count = v.Size();
            // maxDepth counts nested containers: for [[1]] the outer array raises it to 1 and the
            // inner one to 2, while the number leaves it alone.
            if (depth + 1 > tape.maxDepth) tape.maxDepth = depth + 1;
            for (auto it = v.Begin(); it != v.End(); ++it) Record(*it, ws, depth + 1);
            return;
        case rapidjson::kObjectType:
            t.kind = TokenKind::Object;
            // No closing token is written, so the count alone tells where the object ends.
            // {"a":1,"b":[2]} becomes Object 2, Key a, Integer 1, Key b, Array 1, Integer 2.
            t.count = v.MemberCount();
            if (depth + 1 > tape.maxDepth) tape.maxDepth = depth + 1;
            for (auto m = v.MemberBegin(); m != v.MemberEnd(); ++m) {
                AddString(ws, TokenKind::Key, m->name);
                Record(m->value, ws, depth + 1);
            }
            return;
    }
}

}  // namespace

TextStatus StringifyValue(const JsonValue& value, bool pretty, Workspace& ws) noexcept {
    TextStatus status;
    try {
        ws.out.Clear();
        if (pretty) {
            // Reset binds the reused writer to ws.out and drops nesting state left by an earlier,
            // possibly unfinished, run.
            ws.prettyWriter.Reset(ws.out);
            status.ok = WriteWith(ws.prettyWriter, value);
        } else {
            ws.writer.Reset(ws.out);
            status.ok = WriteWith(ws.writer, value);
        }
        if (status.ok) {
            status.text = ws.out.GetString();
            status.size = ws.out.GetSize();
        }
    } catch (const std::bad_alloc&) {
        status.ok = false;
    }
    return status;
}

bool RecordValue(const JsonValue& value, Workspace& ws) noexcept {
    try {
        ws.tape.Clear();
        ws.text.clear();
        Record(value, ws, 0);
        ws.tape.Prepare();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace Orvane::LuaRapidJson

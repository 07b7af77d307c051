#include "script/modules/luajson/Reading.h"

#include <cstring>
#include <cstdint>
#include <limits>
#include <new>
#include <string>

#include <rapidjson/error/en.h>

#include "engine/assets/JsonText.h"
#include "script/modules/luajson/FileText.h"

namespace Orvane::LuaRapidJson {

namespace {

// Numbers must read as the double nearest to their text (so the shortest text the encoder
// writes reads back to the same value), which RapidJSON's fast double path does not promise;
// std::from_chars does, and is faster than RapidJSON's full-precision path. Decoding lets the
// reader convert integers (exact) and converts the text of every other number again (the
// text is still in the buffer: parsing in place only rewrites strings). Documents get each
// number's text from the reader.
constexpr unsigned kInPlaceFlags = rapidjson::kParseInsituFlag;
// Without the in-situ flag the reader has strings copied, so the finished document holds no
// pointers into the workspace text.
constexpr unsigned kCopyFlags = rapidjson::kParseNumbersAsStringsFlag;

/// A character a JSON number is written with.
bool NumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'; }

struct Number {
    enum Kind { Integer, Float, TooBig } kind;
    lua_Integer integer;
    double number;
};

/// A literal without '.' or exponent that fits lua_Integer is an integer; any other is the
/// nearest double (a magnitude below the smallest double reads as zero, one beyond the
/// largest is an error). The conversion is the engine's JSON number reading (std::from_chars
/// on the text the grammar checked); the module reads no NaN or Infinity.
Number ConvertNumber(const char* s, rapidjson::SizeType length) {
    const Engine::JsonNumber n = Engine::ReadJsonNumber({s, length}, false);
    switch (n.kind) {
        case Engine::JsonNumber::Kind::Int: return {Number::Integer, static_cast<lua_Integer>(n.integer), 0};
        case Engine::JsonNumber::Kind::BigUInt: return {Number::Float, 0, static_cast<double>(n.bigUInt)};
        case Engine::JsonNumber::Kind::Float: return {Number::Float, 0, n.real};
        case Engine::JsonNumber::Kind::TooBig:
        case Engine::JsonNumber::Kind::Invalid: break;
    }
    return {Number::TooBig, 0, 0};
}

/// SAX handler recording the tape. Strings are decoded in place, so they are offsets into the
/// parsed buffer.
class TapeRecorder {
public:
    TapeRecorder(Tape& tape, const char* base, const rapidjson::InsituStringStream& stream)
        : tape_(tape), base_(base), stream_(stream) {}

    bool Null() { return Add(TokenKind::Null); }
    bool Bool(bool b) { return Add(b ? TokenKind::True : TokenKind::False); }
    bool Int(int i) { return AddInteger(i); }
    bool Uint(unsigned u) { return AddInteger(u); }
    bool Int64(std::int64_t i) { return AddInteger(i); }
    bool Uint64(std::uint64_t u) {
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<lua_Integer>::max()))
            return AddInteger(static_cast<lua_Integer>(u));
        return AddFloat(static_cast<double>(u));
    }
    /// Converts the number's text again. The reader reads numbers from a copy of the stream,
    /// so the stream is still at the number's start when this is called; should it be past
    /// the number instead, the text is found before it.
    bool Double(double) {
        const char* begin = stream_.src_;
        const char* end = begin;
        while (NumberChar(*end)) ++end;  // the text ends with a NUL
        if (end == begin)
            while (begin > base_ && NumberChar(begin[-1])) --begin;
        return RawNumber(begin, static_cast<rapidjson::SizeType>(end - begin), false);
    }
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        const Number n = ConvertNumber(s, length);
        switch (n.kind) {
            case Number::Integer: return AddInteger(n.integer);
            case Number::Float: return AddFloat(n.number);
            case Number::TooBig: break;
        }
        numberTooBig = true;
        return false;
    }
    bool String(const char* s, rapidjson::SizeType length, bool) { return AddString(TokenKind::String, s, length); }
    bool Key(const char* s, rapidjson::SizeType length, bool) { return AddString(TokenKind::Key, s, length); }
    bool StartObject() { return Open(TokenKind::Object); }
    bool EndObject(rapidjson::SizeType members) { return Close(members); }
    bool StartArray() { return Open(TokenKind::Array); }
    bool EndArray(rapidjson::SizeType elements) { return Close(elements); }

    bool tooDeep = false;
    bool numberTooBig = false;

private:
    Token& Push(TokenKind kind) { return tape_.Push(kind); }
    bool Add(TokenKind kind) {
        Push(kind);
        return true;
    }
    bool AddInteger(lua_Integer i) {
        Push(TokenKind::Integer).integer = i;
        return true;
    }
    bool AddFloat(double d) {
        Push(TokenKind::Float).number = d;
        return true;
    }
    bool AddString(TokenKind kind, const char* s, rapidjson::SizeType length) {
        Token& t = Push(kind);
        t.offset = static_cast<std::size_t>(s - base_);
        t.length = length;
        return true;
    }
    bool Open(TokenKind kind) {
        if (tape_.open.size() >= kMaxReadDepth) {
            tooDeep = true;
            return false;
        }
        tape_.open.push_back(tape_.count);
        Push(kind).count = 0;
        if (tape_.open.size() > tape_.maxDepth) tape_.maxDepth = static_cast<unsigned>(tape_.open.size());
        return true;
    }
    bool Close(rapidjson::SizeType count) {
        tape_.tokens[tape_.open.back()].count = count;
        tape_.open.pop_back();
        return true;
    }

    Tape& tape_;
    const char* base_;
    const rapidjson::InsituStringStream& stream_;
};

/// Forwards SAX events to a document, refusing nesting deeper than kMaxReadDepth.
class DepthLimitedBuilder {
public:
    explicit DepthLimitedBuilder(JsonDocument& doc) : doc_(doc) {}

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned u) { return doc_.Uint(u); }
    bool Int64(std::int64_t i) { return doc_.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc_.Uint64(u); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType length, bool) {
        const Number n = ConvertNumber(s, length);
        switch (n.kind) {
            case Number::Integer: return doc_.Int64(n.integer);
            case Number::Float: return doc_.Double(n.number);
            case Number::TooBig: break;
        }
        numberTooBig = true;
        return false;
    }
    bool String(const char* s, rapidjson::SizeType length, bool copy) { return doc_.String(s, length, copy); }
    bool Key(const char* s, rapidjson::SizeType length, bool copy) { return doc_.Key(s, length, copy); }
    // Enter runs first, so a container that is too deep never reaches the document; EndObject and
    // EndArray lower the depth again.
    bool StartObject() { return Enter() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth_;
        return doc_.EndObject(members);
    }
    bool StartArray() { return Enter() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return doc_.EndArray(elements);
    }

    bool tooDeep = false;
    bool numberTooBig = false;

private:
    bool Enter() {
        if (depth_ >= kMaxReadDepth) {
            tooDeep = true;
            return false;
        }
        ++depth_;
        return true;
    }

    JsonDocument& doc_;
    unsigned depth_ = 0;
};

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/// The code unit of the four hex digits at p, or -1.
long Hex4(const char* p) {
    long v = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = HexValue(p[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

/// True when the backslash at p is an escape (an odd run of backslashes ends at it).
bool EscapingBackslash(const char* text, const char* p) {
    std::size_t run = 0;
    for (auto i = static_cast<std::size_t>(p - text) + 1; i > 0 && text[i - 1] == '\\'; --i) ++run;
    return run % 2 == 1;
}

/// Offset of the first \uDC00-\uDFFF escape that does not follow a \uD800-\uDBFF one, or npos.
/// RapidJSON checks only that a high surrogate is followed by a low one and writes a lone low
/// one as three bytes (ED B0 80 for \udc00); this scan finds those so they are refused.
/// Backslashes outside strings are not told apart here: the reader reports them first.
std::size_t FindLoneLowSurrogate(const char* text, std::size_t length) {
    const char* const end = text + length;
    const char* p = text;
    while (p < end) {
        const auto* hit = static_cast<const char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p)));
        if (hit == nullptr) break;
        p = hit;
        while (p < end && *p == '\\') ++p;
        if ((p - hit) % 2 == 0 || end - p < 5 || *p != 'u') continue;  // not a \u escape
        const char* escape = p - 1;
        const long unit = Hex4(p + 1);
        if (unit < 0xDC00 || unit > 0xDFFF) continue;
        const bool paired = escape - text >= 6 && escape[-6] == '\\' && escape[-5] == 'u' &&
                            EscapingBackslash(text, escape - 6) && Hex4(escape - 4) >= 0xD800 &&
                            Hex4(escape - 4) <= 0xDBFF;
        if (!paired) return static_cast<std::size_t>(escape - text);
    }
    return std::string::npos;
}

/// Refuses a lone low surrogate escape found before reading, unless the reader failed earlier.
void CheckLowSurrogates(std::size_t lone, ReadStatus& status) {
    if (lone == std::string::npos || status.outOfMemory) return;
    if (status.code != rapidjson::kParseErrorNone && status.offset <= lone) return;
    status.code = rapidjson::kParseErrorStringUnicodeSurrogateInvalid;
    status.offset = lone;
    status.tooDeep = false;
}

/// Checks that the reader stopped at the end of the text: it stops early at a NUL byte.
template <typename Stream>
void CheckConsumedAll(Stream& stream, std::size_t length, ReadStatus& status) {
    // The reader takes a NUL as the end of the text and reports success. For [1] followed by a NUL
    // and an x, the length is 5 but the position is 3, so this becomes an error at offset 3.
    if (status.code == rapidjson::kParseErrorNone && stream.Tell() != length) {
        status.code = rapidjson::kParseErrorDocumentRootNotSingular;
        status.offset = stream.Tell();
    }
}

/// Generator for Document::Populate: runs the reader with the depth-limited builder.
struct DocumentGenerator {
    const char* text;
    std::size_t length;
    ReadStatus& status;
    std::size_t lone;  // FindLoneLowSurrogate of the text

    bool operator()(JsonDocument& doc) {
        DepthLimitedBuilder builder(doc);
        JsonReader reader;
        rapidjson::StringStream stream(text);
        const rapidjson::ParseResult result = reader.Parse<kCopyFlags>(stream, builder);
        status.code = result.Code();
        status.offset = result.Offset();
        status.tooDeep = builder.tooDeep;
        if (builder.numberTooBig) status.code = rapidjson::kParseErrorNumberTooBig;
        CheckConsumedAll(stream, length, status);
        CheckLowSurrogates(lone, status);
        return status.code == rapidjson::kParseErrorNone;
    }
};

}  // namespace

ReadStatus ReadWorkspaceText(Workspace& ws, std::size_t start) noexcept {
    ReadStatus status;
    try {
        ws.tape.Clear();
        char* const begin = ws.text.data() + start;
        const std::size_t length = ws.text.size() - start;
        const std::size_t lone = FindLoneLowSurrogate(begin, length);  // before the text is parsed in place
        rapidjson::InsituStringStream stream(begin);
        TapeRecorder recorder(ws.tape, ws.text.data(), stream);
        JsonReader reader;
        const rapidjson::ParseResult result = reader.Parse<kInPlaceFlags>(stream, recorder);
        status.code = result.Code();
        status.offset = result.Offset();
        status.tooDeep = recorder.tooDeep;
        if (recorder.numberTooBig) status.code = rapidjson::kParseErrorNumberTooBig;
        CheckConsumedAll(stream, length, status);
        CheckLowSurrogates(lone, status);
        if (status.Ok()) ws.tape.Prepare();
    } catch (const std::bad_alloc&) {
        status.outOfMemory = true;
    }
    return status;
}

bool LoadWorkspaceText(Workspace& ws, const char* text, std::size_t length) noexcept {
    try {
        // Reserving the padding first lets the copy fit without growing and leaves the spare room
        // behind the text.
        ws.text.reserve(length + kReadPadding);
        ws.text.assign(text, length);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

FileLoad LoadWorkspaceFile(Workspace& ws, const char* path, std::size_t& start) noexcept {
    try {
        switch (ReadFileInto(path, ws.text)) {
            case FileResult::Ok: break;
            case FileResult::OpenFailed: return FileLoad::OpenFailed;
            case FileResult::IoFailed: return FileLoad::ReadFailed;
        }
        ws.text.reserve(ws.text.size() + kReadPadding);
    } catch (const std::bad_alloc&) {
        return FileLoad::OutOfMemory;
    }
    // Skips a UTF-8 byte order mark. A file shorter than three bytes compares unequal and starts
    // at 0.
    start = ws.text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    return FileLoad::Ok;
}

ReadStatus ReadWorkspaceDocument(Workspace& ws, std::size_t start, JsonDocument& out) noexcept {
    ReadStatus status;
    try {
        JsonDocument doc;
        const char* const text = ws.text.data() + start;
        const std::size_t length = ws.text.size() - start;
        DocumentGenerator generator{text, length, status, FindLoneLowSurrogate(text, length)};
        doc.Populate(generator);
        if (status.Ok()) out.Swap(doc);
    } catch (const std::bad_alloc&) {
        status.outOfMemory = true;
    }
    return status;
}

void PushReadMessage(lua_State* L, const ReadStatus& status) {
    // Checked first because the code and offset may not have been filled in when an allocation
    // threw.
    if (status.outOfMemory) {
        lua_pushliteral(L, "not enough memory");
        return;
    }
    // Nesting that is too deep leaves only the general termination code, so the flag has to pick
    // the message.
    const char* message = status.tooDeep ? "The document is nested too deeply." : rapidjson::GetParseError_En(status.code);
    lua_pushfstring(L, "%s (%I)", message, static_cast<lua_Integer>(status.offset));
}

}  // namespace Orvane::LuaRapidJson

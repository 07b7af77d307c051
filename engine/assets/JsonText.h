#pragma once
// RapidJSON parsing as the engine's readers use it. Engine internal; include in .cpp files only.
//
// ParseJsonText: the bundle reader's documents, iterative (no recursion, so nesting depth cannot
// exhaust the stack), with one readable error line.
//
// ReadJson: a SAX parse whose numbers come from their text. RapidJSON checks each number
// against the grammar and hands the text over; ReadJsonNumber converts it with std::from_chars
// (the exact nearest double). Debian's RapidJSON 1.1.0 reads out of bounds in its own
// full-precision conversion and after "NaN" followed by a fraction or exponent, so neither is
// ever reached.
#include <cstdint>
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace Engine {

/// Parses `text` into `doc`; false with "<what>: <parse error> (at offset N)" in `error`.
inline bool ParseJsonText(std::string_view text, rapidjson::Document& doc, std::string_view what,
                          std::string& error) {
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (!doc.HasParseError()) return true;
    error = std::string(what) + ": " + rapidjson::GetParseError_En(doc.GetParseError()) + " (at offset " +
            std::to_string(doc.GetErrorOffset()) + ")";
    return false;
}

/// What a number's text reads as.
struct JsonNumber {
    enum class Kind : std::uint8_t {
        Int,      // no fraction or exponent, fits int64
        BigUInt,  // no fraction or exponent, above int64 but fits uint64
        Float,    // anything else within the double range (below the smallest double: +-0)
        TooBig,   // beyond the largest double
        Invalid,  // not a number (e.g. "NaNe88", which RapidJSON lets through)
    };
    Kind kind = Kind::Invalid;
    std::int64_t integer = 0;
    std::uint64_t bigUInt = 0;
    double real = 0;
};

/// Converts a number's text as RapidJSON's reader passes it on: the JSON grammar, and with
/// `nanAndInf` also "NaN", "Inf" and "Infinity" (each optionally with '-').
JsonNumber ReadJsonNumber(std::string_view text, bool nanAndInf);

namespace detail {

/// Forwards a reader's events to `Handler`, numbers converted from their text by
/// ReadJsonNumber; a number it rejects stops the parse with the reason in `failure`.
template <class Handler, bool NanAndInf>
class NumberTextHandler {
public:
    explicit NumberTextHandler(Handler& h) : h_(h) {}

    bool Null() { return h_.Null(); }
    bool Bool(bool b) { return h_.Bool(b); }
    bool Int(int i) { return h_.Int(i); }
    bool Uint(unsigned u) { return h_.Uint(u); }
    bool Int64(std::int64_t i) { return h_.Int64(i); }
    bool Uint64(std::uint64_t u) { return h_.Uint64(u); }
    bool Double(double d) { return h_.Double(d); }
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const JsonNumber number = ReadJsonNumber({s, n}, NanAndInf);
        switch (number.kind) {
            case JsonNumber::Kind::Int: return h_.Int64(number.integer);
            case JsonNumber::Kind::BigUInt: return h_.Uint64(number.bigUInt);
            case JsonNumber::Kind::Float: return h_.Double(number.real);
            case JsonNumber::Kind::TooBig: failure = rapidjson::kParseErrorNumberTooBig; break;
            case JsonNumber::Kind::Invalid: failure = rapidjson::kParseErrorValueInvalid; break;
        }
        return false;
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return h_.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return h_.Key(s, n, copy); }
    bool StartObject() { return h_.StartObject(); }
    bool EndObject(rapidjson::SizeType n) { return h_.EndObject(n); }
    bool StartArray() { return h_.StartArray(); }
    bool EndArray(rapidjson::SizeType n) { return h_.EndArray(n); }

    rapidjson::ParseErrorCode failure = rapidjson::kParseErrorNone;

private:
    Handler& h_;
};

}  // namespace detail

/// Parses UTF-8 `text` with RapidJSON's `Flags` into the SAX `handler` (a rapidjson::Document
/// is one, through Populate), numbers converted by ReadJsonNumber. A number that does not
/// convert fails as RapidJSON reports it: kParseErrorNumberTooBig or kParseErrorValueInvalid
/// at the number's offset.
template <unsigned Flags, class Handler>
rapidjson::ParseResult ReadJson(std::string_view text, Handler& handler) {
    constexpr unsigned kFlags = (Flags & ~rapidjson::kParseFullPrecisionFlag) | rapidjson::kParseNumbersAsStringsFlag;
    static_assert((Flags & rapidjson::kParseInsituFlag) == 0, "the text is read, not changed");
    detail::NumberTextHandler<Handler, (Flags & rapidjson::kParseNanAndInfFlag) != 0> numbers(handler);
    rapidjson::MemoryStream memory(text.data(), text.size());
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> input(memory);
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(input, numbers);
    if (!result && numbers.failure != rapidjson::kParseErrorNone) result.Set(numbers.failure, result.Offset());
    return result;
}

}  // namespace Engine

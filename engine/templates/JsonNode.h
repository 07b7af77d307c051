#pragma once
// An immutable JSON tree as templates are read from: the parsed form of a template
// document, independent of the parser behind it. Object members keep their document
// order (duplicate keys included, so that a validator can report them).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class JsonNode {
public:
    enum class Kind : std::uint8_t {
        Null,
        Bool,
        Int,      // fits int64
        BigUInt,  // an unsigned integer above the int64 range
        Float,
        String,
        Array,
        Object,
    };

    JsonNode() = default;
    static JsonNode MakeBool(bool value);
    static JsonNode MakeInt(std::int64_t value);
    static JsonNode MakeBigUInt(std::uint64_t value);
    static JsonNode MakeFloat(double value);
    static JsonNode MakeString(std::string value);
    static JsonNode MakeArray();
    static JsonNode MakeObject();

    Kind kind() const noexcept { return kind_; }
    bool IsNull() const noexcept { return kind_ == Kind::Null; }
    bool IsBool() const noexcept { return kind_ == Kind::Bool; }
    bool IsNumber() const noexcept { return kind_ == Kind::Int || kind_ == Kind::BigUInt || kind_ == Kind::Float; }
    bool IsString() const noexcept { return kind_ == Kind::String; }
    bool IsArray() const noexcept { return kind_ == Kind::Array; }
    bool IsObject() const noexcept { return kind_ == Kind::Object; }

    bool AsBool() const noexcept { return bool_; }
    std::int64_t AsInt() const noexcept { return int_; }
    std::uint64_t AsBigUInt() const noexcept { return uint_; }
    /// Any number as a double.
    double AsDouble() const noexcept;
    const std::string& AsString() const noexcept { return string_; }

    /// Array elements, or an object's member values (paired with keys()).
    const std::vector<JsonNode>& items() const noexcept { return items_; }
    /// Object member keys, in document order.
    const std::vector<std::string>& keys() const noexcept { return keys_; }
    std::size_t size() const noexcept { return items_.size(); }
    /// The first member named `key`, or null (also for non-objects).
    const JsonNode* Find(std::string_view key) const noexcept;

    /// "null", "a boolean", "a number", "a string", "an array", "an object": for messages.
    std::string_view Describe() const noexcept;

    // For the parser.
    void Append(JsonNode item) { items_.push_back(std::move(item)); }
    void AppendMember(std::string key, JsonNode value) {
        keys_.push_back(std::move(key));
        items_.push_back(std::move(value));
    }
    std::vector<JsonNode>& mutableItems() noexcept { return items_; }

private:
    Kind kind_ = Kind::Null;
    bool bool_ = false;
    std::int64_t int_ = 0;
    std::uint64_t uint_ = 0;
    double float_ = 0;
    std::string string_;
    std::vector<JsonNode> items_;
    std::vector<std::string> keys_;
};

/// Parses `text` (UTF-8, nested at most `maxDepth` levels). On failure returns false and sets
/// `error` to the problem and `offset` to its byte offset.
bool ParseJson(std::string_view text, JsonNode& out, std::string& error, std::size_t& offset, int maxDepth = 128);

}  // namespace Engine

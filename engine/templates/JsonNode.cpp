/*
 * Builds JSON nodes and parses text into a tree of them. ParseJson streams the text through
 * rapidjson's reader into a TreeBuilder, which wraps each value in a node and adds it to the
 * innermost open container, or makes it the result when none is open. Containers wait on an
 * explicit stack and join their parent only on closing. A handler that returns false stops the
 * reader, which is how the depth limit ends a parse. The caller's node is assigned only once the
 * whole text has been accepted.
 */
#include "engine/templates/JsonNode.h"

#include "engine/assets/JsonText.h"

#include <limits>
#include <utility>

namespace Engine {

// Like the other factories, sets the kind and leaves unrelated fields at their defaults, so
// AsInt() on a boolean gives 0 instead of failing.
JsonNode JsonNode::MakeBool(bool value) {
    JsonNode n;
    n.kind_ = Kind::Bool;
    n.bool_ = value;
    return n;
}

JsonNode JsonNode::MakeInt(std::int64_t value) {
    JsonNode n;
    n.kind_ = Kind::Int;
    n.int_ = value;
    return n;
}

// Does not check the range; TreeBuilder::Uint64 makes sure that only values above the int64
// maximum come here.
JsonNode JsonNode::MakeBigUInt(std::uint64_t value) {
    JsonNode n;
    n.kind_ = Kind::BigUInt;
    n.uint_ = value;
    return n;
}

JsonNode JsonNode::MakeFloat(double value) {
    JsonNode n;
    n.kind_ = Kind::Float;
    n.float_ = value;
    return n;
}

JsonNode JsonNode::MakeString(std::string value) {
    JsonNode n;
    n.kind_ = Kind::String;
    n.string_ = std::move(value);
    return n;
}

JsonNode JsonNode::MakeArray() {
    JsonNode n;
    n.kind_ = Kind::Array;
    return n;
}

JsonNode JsonNode::MakeObject() {
    JsonNode n;
    n.kind_ = Kind::Object;
    return n;
}

// Integers beyond 2^53 may round: 9007199254740993 comes back as 9007199254740992. Non-numbers
// give 0.
double JsonNode::AsDouble() const noexcept {
    switch (kind_) {
        case Kind::Int:
            return static_cast<double>(int_);
        case Kind::BigUInt:
            return static_cast<double>(uint_);
        case Kind::Float:
            return float_;
        default:
            return 0.0;
    }
}

// A linear scan that relies on keys_ and items_ staying parallel. The result points into items_,
// so appending to this node or destroying it invalidates the pointer.
const JsonNode* JsonNode::Find(std::string_view key) const noexcept {
    if (kind_ != Kind::Object) return nullptr;
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] == key) return &items_[i];
    return nullptr;
}

std::string_view JsonNode::Describe() const noexcept {
    switch (kind_) {
        case Kind::Null:
            return "null";
        case Kind::Bool:
            return "a boolean";
        case Kind::Int:
        case Kind::BigUInt:
        case Kind::Float:
            return "a number";
        case Kind::String:
            return "a string";
        case Kind::Array:
            return "an array";
        case Kind::Object:
            return "an object";
    }
    // Reached only if kind_ holds a value outside the enumeration.
    return "?";
}

namespace {

/// Builds the tree from the parser's events with an explicit stack (no recursion, so a
/// deeply nested input cannot exhaust the call stack; the depth limit bounds later walks).
class TreeBuilder {
public:
    explicit TreeBuilder(int maxDepth) : maxDepth_(maxDepth) {}

    bool Null() { return Add(JsonNode()); }
    bool Bool(bool b) { return Add(JsonNode::MakeBool(b)); }
    bool Int(int i) { return Add(JsonNode::MakeInt(i)); }
    // Every unsigned fits in int64, so no range check is needed.
    bool Uint(unsigned u) { return Add(JsonNode::MakeInt(u)); }
    bool Int64(std::int64_t i) { return Add(JsonNode::MakeInt(i)); }
    bool Uint64(std::uint64_t u) {
        // 9223372036854775807 is still an Int; one more becomes a BigUInt. Each integer thus has a
        // single representation.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return Add(JsonNode::MakeInt(static_cast<std::int64_t>(u)));
        return Add(JsonNode::MakeBigUInt(u));
    }
    bool Double(double d) { return Add(JsonNode::MakeFloat(d)); }
    // The explicit length keeps strings with embedded null characters whole.
    bool String(const char* s, rapidjson::SizeType n, bool) { return Add(JsonNode::MakeString(std::string(s, n))); }
    // Held until the member's value arrives, when Add() moves it out.
    bool Key(const char* s, rapidjson::SizeType n, bool) {
        key_.assign(s, n);
        return true;
    }
    bool StartObject() { return Open(JsonNode::MakeObject()); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JsonNode::MakeArray()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    bool tooDeep() const noexcept { return tooDeep_; }
    JsonNode Take() { return std::move(result_); }

private:
    bool Add(JsonNode node) {
        if (stack_.empty()) {
            result_ = std::move(node);
            return true;
        }
        JsonNode& top = stack_.back();
        if (top.IsObject())
            top.AppendMember(std::move(key_), std::move(node));
        else
            top.Append(std::move(node));
        return true;
    }
    bool Open(JsonNode node) {
        // With a limit of 128, the 129th nested container is refused. The flag lets ParseJson tell
        // this stop from a syntax error.
        if (static_cast<int>(stack_.size()) >= maxDepth_) {
            tooDeep_ = true;
            return false;
        }
        stack_.push_back(std::move(node));
        // Keys inside the new container will overwrite key_, so the container's own key is set
        // aside.
        openKeys_.push_back(std::move(key_));
        return true;
    }
    // For {"a":{"b":1}}, opening the inner object saves "a" and reading "b" replaces key_; closing
    // restores "a" before Add() files the object. The pop must come first so that Add() sees the
    // parent on top.
    bool Close() {
        JsonNode node = std::move(stack_.back());
        stack_.pop_back();
        key_ = std::move(openKeys_.back());
        openKeys_.pop_back();
        return Add(std::move(node));
    }

    int maxDepth_;
    bool tooDeep_ = false;
    std::vector<JsonNode> stack_;
    std::vector<std::string> openKeys_;  // the key each open container goes under
    std::string key_;
    JsonNode result_;
};

}  // namespace

bool ParseJson(std::string_view text, JsonNode& out, std::string& error, std::size_t& offset, int maxDepth) {
    // The iterative flag keeps rapidjson itself from recursing on nested input, and the encoding
    // flag rejects malformed UTF-8.
    constexpr unsigned kFlags = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag;
    TreeBuilder builder(maxDepth);
    const rapidjson::ParseResult result = ReadJson<kFlags>(text, builder);
    if (!result) {
        // Past the depth limit, rapidjson only knows that a handler stopped it, so the message is
        // written here instead.
        offset = result.Offset();
        if (builder.tooDeep())
            error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        else
            error = rapidjson::GetParseError_En(result.Code());
        return false;
    }
    out = builder.Take();
    return true;
}

}  // namespace Engine

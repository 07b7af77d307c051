/*
 * Parses JSON text twice with rapidjson: once into the document that callers read, and once
 * through a SAX handler that notes where each field starts, since the document keeps no positions.
 * The handler names fields with MemberPath and IndexPath, and LineOf looks names up as exact
 * strings, so callers must build theirs the same way. Fail turns the stored offset into a line and
 * throws a PackError.
 */
#include "tools/pack/JsonFile.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "tools/pack/PackError.h"

namespace Orvane::Pack {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The iterative parser does not recurse, so deeply nested input cannot exhaust the call stack.
constexpr unsigned kStrictFlags = rapidjson::kParseIterativeFlag;
constexpr unsigned kRelaxedFlags =
    rapidjson::kParseIterativeFlag | rapidjson::kParseCommentsFlag | rapidjson::kParseTrailingCommasFlag;

// Decides whether MemberPath writes a key bare or in quotes; an empty key is quoted, so it stays
// visible in a message.
bool IsIdentifier(std::string_view key) {
    if (key.empty()) return false;
    return std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

std::size_t LineAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

std::size_t ColumnAt(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    // Searching from offset - 1 keeps a newline at `offset` itself on the line it ends. In "{\n
    // x" the x is at offset 4 and the newline at 1, which gives column 3. Columns count bytes, not
    // characters.
    const std::size_t lineStart = text.rfind('\n', offset == 0 ? 0 : offset - 1);
    if (offset == 0 || lineStart == std::string_view::npos) return offset + 1;
    return offset - lineStart;
}

// Records the text offset at which each field starts (a member at its name) while a SAX
// reader walks the text.
class Locator : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Locator> {
public:
    Locator(const rapidjson::StringStream& stream, std::unordered_map<std::string, std::size_t>& offsets)
        : stream_(stream), offsets_(offsets) {}

    // The base handler forwards scalar callbacks (null, booleans, numbers, strings) here.
    bool Default() {
        Value();
        return true;
    }
    bool StartObject() { return Open(false); }
    bool StartArray() { return Open(true); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool EndArray(rapidjson::SizeType) { return Close(); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        Frame& frame = stack_.back();
        frame.key.assign(str, length);
        // Key comes before the callback of its value and try_emplace keeps the first offset, so a
        // member is located at its name, and a repeated member at its first occurrence.
        offsets_.try_emplace(MemberPath(frame.path, frame.key), stream_.Tell());
        return true;
    }

private:
    // An open object or array: its own path, and the next element's index or the latest key, from
    // which ChildPath names the child.
    struct Frame {
        std::string path;
        bool array = false;
        std::size_t index = 0;
        std::string key;
    };

    std::string ChildPath() const {
        if (stack_.empty()) return "";
        const Frame& frame = stack_.back();
        return frame.array ? IndexPath(frame.path, frame.index) : MemberPath(frame.path, frame.key);
    }
    std::string Value() {
        std::string path = ChildPath();
        offsets_.try_emplace(path, stream_.Tell());
        // The index advances as soon as the element's path is taken, so Close only has to pop.
        if (!stack_.empty() && stack_.back().array) ++stack_.back().index;
        return path;
    }
    bool Open(bool array) {
        // Value() runs before the push, while the parent is still on top. For {"a":[{"b":1}]} the
        // frames are "", "a" and "a[0]", and b is recorded as a[0].b.
        stack_.push_back(Frame{Value(), array, 0, {}});
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    const rapidjson::StringStream& stream_;
    std::unordered_map<std::string, std::size_t>& offsets_;
    std::vector<Frame> stack_;
};

}  // namespace

std::string MemberPath(std::string_view parent, std::string_view key) {
    std::string path(parent);
    if (!path.empty()) path += '.';
    if (IsIdentifier(key)) {
        path += key;
    } else {
        path += '"';
        path += key;
        path += '"';
    }
    return path;
}

std::string IndexPath(std::string_view parent, std::size_t index) {
    return std::string(parent) + "[" + std::to_string(index) + "]";
}

JsonFile::JsonFile(std::string name, std::string text, JsonDialect dialect)
    : name_(std::move(name)), text_(std::move(text)), doc_(std::make_unique<rapidjson::Document>()) {
    std::size_t skip = std::string_view(text_).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    const char* begin = text_.c_str() + skip;
    // The text is NUL-terminated by std::string; a NUL inside it ends the parse early and
    // shows up as a parse error at that offset.
    if (dialect == JsonDialect::Relaxed) doc_->Parse<kRelaxedFlags>(begin);
    else doc_->Parse<kStrictFlags>(begin);
    if (doc_->HasParseError()) {
        // The parser counts from `begin`, while LineAt and ColumnAt need an offset into the whole
        // of text_.
        const std::size_t offset = skip + doc_->GetErrorOffset();
        throw PackError(name_ + ":" + std::to_string(LineAt(text_, offset)) + ":" +
                        std::to_string(ColumnAt(text_, offset)) + ": not valid JSON: " +
                        rapidjson::GetParseError_En(doc_->GetParseError()));
    }
    // The same text was just accepted with the same flags, so the result of this pass is not
    // checked.
    rapidjson::StringStream stream(begin);
    Locator locator(stream, offsets_);
    rapidjson::Reader reader;
    if (dialect == JsonDialect::Relaxed) reader.Parse<kRelaxedFlags>(stream, locator);
    else reader.Parse<kStrictFlags>(stream, locator);
    for (auto& [field, offset] : offsets_) offset += skip;
}

JsonFile JsonFile::Load(const std::filesystem::path& file, std::string name, JsonDialect dialect) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) throw PackError::In(name, "does not exist");
    if (!std::filesystem::is_regular_file(file, ec)) throw PackError::In(name, "is not a file");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError::In(name, "cannot be read");
    std::ostringstream text;
    // An empty file leaves `text` empty, and the constructor then reports a parse error.
    text << in.rdbuf();
    if (in.bad()) throw PackError::In(name, "cannot be read");
    return JsonFile(std::move(name), text.str(), dialect);
}

// The document is on the heap, so references obtained from Root survive a move; the moved-from
// object has no document, and Root must not be called on it.
JsonFile::JsonFile(JsonFile&&) noexcept = default;
JsonFile& JsonFile::operator=(JsonFile&&) noexcept = default;
JsonFile::~JsonFile() = default;

const rapidjson::Value& JsonFile::Root() const { return *doc_; }

std::size_t JsonFile::LineOf(std::string_view field) const {
    const auto it = offsets_.find(std::string(field));
    // With 0, PackError::At leaves the line out, as for a member that is missing from the text.
    return it == offsets_.end() ? 0 : LineAt(text_, it->second);
}

void JsonFile::Fail(std::string_view field, std::string_view message) const {
    throw PackError::At(name_, LineOf(field), field, message);
}

std::string_view JsonTypeName(const rapidjson::Value& value) {
    switch (value.GetType()) {
        case rapidjson::kNullType: return "null";
        case rapidjson::kFalseType:
        case rapidjson::kTrueType: return "a boolean";
        case rapidjson::kObjectType: return "an object";
        case rapidjson::kArrayType: return "an array";
        case rapidjson::kStringType: return "a string";
        case rapidjson::kNumberType: return "a number";
    }
    return "a value";
}

}  // namespace Orvane::Pack

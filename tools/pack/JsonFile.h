#pragma once
// A JSON file read for the content tool: the parsed document plus where each field sits,
// so that a complaint about a value can name its file, line and field.
//
// Fields are named as messages show them: a member as `.name` after its parent (the root's
// members without the dot; a name that is not a plain identifier in double quotes, as in
// bundles."ui/lobby".files) and an array element as `[i]`.
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include <rapidjson/document.h>

namespace Orvane::Pack {

/// The field name of member `key` of the value named `parent` ("" is the root).
std::string MemberPath(std::string_view parent, std::string_view key);
/// The field name of element `index` of the array named `parent`.
std::string IndexPath(std::string_view parent, std::size_t index);

enum class JsonDialect {
    Strict,    ///< plain JSON (what the engine reads)
    Relaxed,   ///< also // and /* */ comments and trailing commas (the description file)
};

class JsonFile {
public:
    /// Parses `text` (a leading UTF-8 byte order mark is skipped). Raises PackError
    /// "<name>:<line>:<column>: <reason>" when it is not JSON.
    JsonFile(std::string name, std::string text, JsonDialect dialect = JsonDialect::Strict);
    /// Reads and parses a file; `name` is how messages call it. Raises PackError when the
    /// file cannot be read.
    static JsonFile Load(const std::filesystem::path& file, std::string name, JsonDialect dialect = JsonDialect::Strict);

    JsonFile(JsonFile&&) noexcept;
    JsonFile& operator=(JsonFile&&) noexcept;
    ~JsonFile();

    const rapidjson::Value& Root() const;
    const std::string& Name() const { return name_; }
    const std::string& Text() const { return text_; }

    /// The 1-based line of a field (of its member name for members); 0 when unknown.
    std::size_t LineOf(std::string_view field) const;
    /// Raises PackError "<name>:<line>: <field>: <message>".
    [[noreturn]] void Fail(std::string_view field, std::string_view message) const;

private:
    std::string name_;
    std::string text_;
    std::unique_ptr<rapidjson::Document> doc_;
    std::unordered_map<std::string, std::size_t> offsets_;
};

/// A one-line description of a JSON value's type for messages ("a string", "an array", ...).
std::string_view JsonTypeName(const rapidjson::Value& value);

}  // namespace Orvane::Pack

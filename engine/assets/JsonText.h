#pragma once
// RapidJSON parsing as the bundle reader uses it: iterative (no recursion, so nesting
// depth cannot exhaust the stack), with one readable error line. Engine internal;
// include in .cpp files only.
#include <string>
#include <string_view>

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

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

}  // namespace Engine

#pragma once
// The one error type of the content tool. Its message names where the problem is: a file,
// and when known the line and the field of a description or template, so that a content
// maker can go straight to it ("pack.json:12: bundles.common.files[1]: ...").
#include <stdexcept>
#include <string>
#include <string_view>

namespace Orvane::Pack {

class PackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    /// "<file>: <message>".
    static PackError In(std::string_view file, std::string_view message);
    /// "<file>:<line>: <field>: <message>"; line 0 leaves the line out and an empty field
    /// leaves the field out.
    static PackError At(std::string_view file, std::size_t line, std::string_view field, std::string_view message);
};

}  // namespace Orvane::Pack

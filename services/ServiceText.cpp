/*
 * Stateless helpers that turn secrets, page addresses, numbers and outside text into strings the
 * services can log, send or parse, plus one query of the update manager's log switch. The
 * functions do not call one another. PageQuery returns a view into its argument, so the caller's
 * text must outlive the result, while the others that return text build new strings.
 */
#include "services/ServiceText.h"

#include <charconv>
#include <cmath>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "boot/UpdateManager.h"

namespace Orvane::ServiceText {

std::string Mask(std::string_view secret) {
    // Four characters, not bytes: a multi-byte character is never cut.
    std::size_t end = 0;
    for (int shown = 0; end < secret.size() && shown < 4; ++shown) {
        // Takes the lead byte; the loop below then takes its continuation bytes (10xxxxxx), so
        // "é", two bytes in UTF-8, counts as one character shown.
        ++end;
        while (end < secret.size() && (static_cast<unsigned char>(secret[end]) & 0xC0) == 0x80) ++end;
    }
    return std::string(secret.substr(0, end)) + "…";
}

std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> fields;
    for (;;) {
        const std::size_t at = text.find(separator);
        // When no separator is left, `at` is npos and substr takes the rest, so the last field is
        // stored before the return; an empty text gives one empty field.
        fields.emplace_back(text.substr(0, at));
        if (at == std::string_view::npos) return fields;
        text.remove_prefix(at + 1);
    }
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (const char c : text) {
        // Where char is signed, bytes from 0x80 up would be negative and so would the index into
        // kHex; as unsigned, 0xC3 becomes "%C3".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

std::string_view PageQuery(std::string_view url) {
    const std::size_t first = url.find('?');
    if (first == std::string_view::npos) return url;
    const std::string_view rest = url.substr(first + 1);
    // Without a second '?' find gives npos and substr keeps the whole rest; "a?b=1?c" gives "b=1".
    return rest.substr(0, rest.find('?'));
}

std::string Decimal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    // to_chars writes no terminating zero, so the string is built from the range it reports.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

std::string Quoted(std::string_view text) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool OpenLog() {
    const UpdateManager* manager = UpdateManager::CurrentInstance();  // never makes one
    return manager && manager->openLog;
}

}  // namespace Orvane::ServiceText

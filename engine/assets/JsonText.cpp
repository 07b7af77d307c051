#include "engine/assets/JsonText.h"

#include <charconv>
#include <system_error>

namespace Engine {
namespace {

/// For a decimal text whose double is out of range: true when it is too large in magnitude
/// (rather than too small). The magnitude is 10^(digits before the point, leading zeros not
/// counted, or minus the zeros right after the point) times 10^exponent.
bool BeyondLargest(std::string_view text) {
    std::size_t i = text.starts_with('-') ? 1 : 0;
    long long order = 0;
    bool significant = false, fraction = false;
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        const char c = text[i];
        if (c == '.') {
            fraction = true;
        } else if (!significant && c == '0') {
            if (fraction) --order;
        } else {
            significant = true;
            if (!fraction) ++order;
        }
    }
    if (!significant) return false;
    long long exponent = 0;
    if (i < text.size()) {
        ++i;  // 'e'
        const bool negative = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        for (; i < text.size() && exponent < 1'000'000'000; ++i) exponent = exponent * 10 + (text[i] - '0');
        if (negative) exponent = -exponent;
    }
    return order + exponent > 0;
}

bool IsNanOrInf(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    return text == "NaN" || text == "Inf" || text == "Infinity";
}

}  // namespace

JsonNumber ReadJsonNumber(std::string_view text, bool nanAndInf) {
    JsonNumber n;
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    if (text.empty() || text.find_first_of("NI") != std::string_view::npos) {
        // RapidJSON accepts what follows "NaN" or "Inf" (a fraction, an exponent): only the
        // words themselves are numbers.
        if (!nanAndInf || !IsNanOrInf(text)) return n;
        n.kind = JsonNumber::Kind::Float;
        std::from_chars(begin + (text[0] == '-' ? 1 : 0), end, n.real);
        if (text[0] == '-' && text[1] == 'I') n.real = -n.real;  // "-NaN" reads as NaN, as RapidJSON does
        return n;
    }
    if (text.find_first_of(".eE") == std::string_view::npos) {
        if (const auto r = std::from_chars(begin, end, n.integer); r.ec == std::errc() && r.ptr == end) {
            n.kind = JsonNumber::Kind::Int;
            return n;
        }
        if (const auto r = std::from_chars(begin, end, n.bigUInt); r.ec == std::errc() && r.ptr == end) {
            n.kind = JsonNumber::Kind::BigUInt;
            return n;
        }
    }
    const auto r = std::from_chars(begin, end, n.real);
    if (r.ec == std::errc::result_out_of_range) {
        if (BeyondLargest(text)) {
            n.kind = JsonNumber::Kind::TooBig;
            return n;
        }
        n.real = text[0] == '-' ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != end) {
        return n;  // not the grammar's text
    }
    n.kind = JsonNumber::Kind::Float;
    return n;
}

}  // namespace Engine

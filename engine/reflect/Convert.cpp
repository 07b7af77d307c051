/*
 * Holds the non-template half of the conversions: the throw helpers that word the errors, the
 * reading of integers from a Value, and the scoring that ranks overloads.
 */
#include "engine/reflect/Convert.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <typeindex>

#include "engine/reflect/Registry.h"
#include "engine/reflect/TypeName.h"

namespace Engine::detail {

void ThrowMismatch(const TypeDesc& expected, const Value& actual) {
    throw ReflectionError("expected " + expected.ToString() + ", got " + actual.TypeName());
}

void ThrowBadSelf(const std::type_info& expected, const Value& self) {
    // An unregistered type has no TypeInfo, so its C++ name is used.
    const TypeInfo* type = Registry::Instance().Find(std::type_index(expected));
    const std::string name = type ? type->DisplayName() : ReadableTypeName(expected);
    throw ReflectionError("self: expected " + name + ", got " + self.TypeName());
}

void ThrowNotIntegral(const Value& actual, std::string_view label) {
    std::ostringstream text;
    text << "expected " << label << ", got float " << actual.AsFloat() << " (not an integral value)";
    throw ReflectionError(text.str());
}

void ThrowElement(std::size_t index, const ReflectionError& error) {
    // Messages count from 1, so index 0 is reported as element 1.
    throw ReflectionError("element " + std::to_string(index + 1) + ": " + error.what());
}

void ThrowEntry(const std::string& key, const ReflectionError& error) {
    throw ReflectionError("entry '" + key + "': " + error.what());
}

IntegerArg ReadInteger(const Value& v) noexcept {
    IntegerArg a;
    if (v.kind() == ValueKind::Int) {
        a.score = MatchScore::Exact;
        a.s = v.AsInt();
        return a;
    }
    if (v.kind() != ValueKind::Float) return a;
    const double d = v.AsFloat();
    constexpr double two63 = 9223372036854775808.0;
    constexpr double two64 = 18446744073709551616.0;
    // The upper bound is exclusive because 2^64 no longer fits. Thus 3.0 converts to 3, while 2.5
    // and NaN keep the score None.
    if (!std::isfinite(d) || std::trunc(d) != d || d < -two63 || d >= two64) return a;
    a.score = MatchScore::Convert;
    if (d >= two63) {
        a.big = true;
        a.u = static_cast<std::uint64_t>(d);
    } else {
        a.s = static_cast<std::int64_t>(d);
    }
    return a;
}

// The base is initialized first, so detail is still intact for the message before it is moved.
ArgumentConversionError::ArgumentConversionError(std::size_t index, std::string detail)
    : ReflectionError("argument " + std::to_string(index + 1) + ": " + detail), index_(index), detail_(std::move(detail)) {}

int CombineScores(std::span<const int> scores, std::size_t given) noexcept {
    int sum = 0;
    for (int s : scores) {
        if (s == MatchScore::None) return MatchScore::None;
        sum += s;
    }
    // One missing argument outweighs the score sum: two exact arguments give 64 * 256 + 6 = 16390,
    // and with a third, missing one that takes Nil, 63 * 256 + 8 = 16136. The cap of 63 keeps the
    // factor at least 1, so a match never looks like None.
    const std::size_t missing = scores.size() > given ? scores.size() - given : 0;
    return (64 - static_cast<int>(std::min<std::size_t>(missing, 63))) * 256 + sum;
}

}  // namespace Engine::detail

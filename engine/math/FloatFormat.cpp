/*
 * Turns floats into text that does not depend on the global locale: FormatTuple joins its values
 * with commas and passes each to FormatFixed, which deals with NaN and the infinities before it
 * creates a stream.
 */
#include "engine/math/FloatFormat.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>

namespace Engine::detail {

std::string FormatFixed(float value, int decimals)
{
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    std::ostringstream out;
    // A new stream starts with the global C++ locale, which might use a decimal comma or group
    // digits.
    out.imbue(std::locale::classic());
    out << std::fixed << std::setprecision(decimals) << value;
    std::string text = out.str();
    // A value that rounds to zero prints without a sign, as "0.00" rather than "-0.00".
    if (!text.empty() && text.front() == '-' &&
        text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string FormatTuple(std::initializer_list<float> values, int decimals)
{
    std::string text = "(";
    bool first = true;
    for (float value : values) {
        if (!first) {
            text += ", ";
        }
        text += FormatFixed(value, decimals);
        first = false;
    }
    text += ')';
    return text;
}

}  // namespace Engine::detail

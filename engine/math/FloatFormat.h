#pragma once
// Number formatting shared by the math types' ToString(): fixed decimals, invariant
// culture, no "-0.00", and "NaN" / "Infinity" / "-Infinity" like the scripts expect.
#include <initializer_list>
#include <string>

namespace Engine::detail {

/// `value` with exactly `decimals` digits after the point ("1.50", "-2.00", "0.00").
std::string FormatFixed(float value, int decimals);

/// "(a, b, c)" with every value formatted by FormatFixed.
std::string FormatTuple(std::initializer_list<float> values, int decimals);

}  // namespace Engine::detail

#pragma once
// Numbers as the bridge's JSON texts write and read them, always in the invariant form ('-', '.', no
// digit groups) and never through the C library's locale: std::to_chars and std::from_chars only. Any
// thread.
#include "StandIns/ScriptRuntime/Decimal.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace OstrevanDiagnostics
{
// A number's default text form has this many significant digits; the shortest exact form tries them
// first, then the exact count.
inline constexpr int kFloatDigits = 7;
inline constexpr int kFloatExactDigits = 9;
inline constexpr int kDoubleDigits = 15;
inline constexpr int kDoubleExactDigits = 17;

// General notation with at most digits significant digits: trailing zeros of the fraction dropped, no
// decimal point without a fraction, and mantissa, E, sign and at least two exponent digits when the
// decimal exponent is -5 or lower or at least digits. NaN and the infinities as the words "NaN",
// "Infinity" and "-Infinity".
void AppendGeneral(double value, int digits, std::u16string& output);
void AppendGeneral(float value, int digits, std::u16string& output);
// The shortest of the two precisions that reads back as the same value: 7 else 9 digits for a float,
// 15 else 17 for a double.
void AppendShortestExact(float value, std::u16string& output);
void AppendShortestExact(double value, std::u16string& output);
// Every stored digit of a decimal, trailing zeros of its scale included ("1.500").
void AppendDecimal(const System::Decimal& value, std::u16string& output);
void AppendInteger(int64_t value, std::u16string& output);
void AppendInteger(uint64_t value, std::u16string& output);

// A signed 64-bit decimal integer: an optional sign, then digits only. False on anything else and
// beyond the range.
bool ReadInteger(std::u16string_view word, int64_t& value);
// An optional sign, digits, an optional decimal point with digits, an optional exponent (E or e, sign,
// digits); at least one mantissa digit. False on anything else and beyond the double range.
bool ReadDouble(std::u16string_view word, double& value);
} // namespace OstrevanDiagnostics

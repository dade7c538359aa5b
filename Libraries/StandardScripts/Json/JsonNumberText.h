#pragma once
// Numbers and booleans as JSON text, always in the invariant culture: parsing scans the text's shape
// itself (white space, one sign, digits, group separators, a full stop, an exponent) and converts the
// digits with std::from_chars, never the C library's locale-dependent readers; writing gives the runtime's
// "R" text, the shortest that reads back to the same double. Any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace Ostrevan
{
enum class NumberGroups
{
    Refused,
    Allowed, // commas between the integer digits, as the class library's Float | AllowThousands
};

// A double: surrounding white space, a sign, digits with an optional full stop and fraction, an optional
// exponent, or the words NaN, Infinity and -Infinity (any case). False, with value untouched, otherwise;
// numbers beyond the double range give infinity.
bool ParseInvariantDouble(std::u16string_view text, NumberGroups groups, double& value);
// A 64-bit integer: surrounding white space, a sign, decimal digits. False on anything else or overflow.
bool ParseInvariantInt64(std::u16string_view text, int64_t& value);
// true or false in any case, surrounding white space trimmed.
bool ParseInvariantBool(std::u16string_view text, bool& value);

void AppendRoundTripText(double value, std::u16string& output);
void AppendRoundTripText(float value, std::u16string& output);
void AppendInteger(int64_t value, std::u16string& output);
void AppendInteger(uint64_t value, std::u16string& output);
} // namespace Ostrevan

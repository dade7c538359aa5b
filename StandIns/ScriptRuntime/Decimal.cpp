/*
 * Builds decimals from integers or raw parts, converts them to double, and compares and hashes
 * them. A value is a 96-bit magnitude in three 32-bit words plus a flags word with the sign in the
 * top bit and the scale from bit 16. Equals and GetHashCode both go through CanonicalOf, so 1.0
 * and 1.00 are equal and hash alike.
 */
#include "StandIns/ScriptRuntime/Decimal.h"

#include "StandIns/ScriptRuntime/Exception.h"

#include <cstdlib>
#include <string>

namespace System
{
namespace
{
using Magnitude = unsigned __int128;

Magnitude MagnitudeOf(const Decimal& value)
{
    // Each word passes through uint32_t first; widening a negative int32_t directly would fill the
    // higher words with ones.
    return (static_cast<Magnitude>(static_cast<uint32_t>(value.hi)) << 64) |
           (static_cast<Magnitude>(static_cast<uint32_t>(value.mid)) << 32) | static_cast<uint32_t>(value.lo);
}

// The value with its trailing decimal zeros dropped (and zero without sign or scale), so that equal
// numbers have equal parts.
struct Canonical
{
    Magnitude magnitude;
    int32_t scale;
    bool negative;
    bool operator==(const Canonical&) const = default;
};

Canonical CanonicalOf(const Decimal& value)
{
    Canonical canonical{MagnitudeOf(value), value.GetScale(), value.IsNegative()};
    // Zero returns early because the loop below would drop its scale but keep its sign, making -0
    // differ from 0.
    if (canonical.magnitude == 0)
        return Canonical{0, 0, false};
    // 1.50 is 150 with scale 2 and becomes 15 with scale 1. At scale 0 the loop stops, so 100
    // stays 100.
    while (canonical.scale > 0 && canonical.magnitude % 10 == 0)
    {
        canonical.magnitude /= 10;
        --canonical.scale;
    }
    return canonical;
}

void SetMagnitude(Decimal& value, uint64_t magnitude, bool negative)
{
    value.lo = static_cast<int32_t>(static_cast<uint32_t>(magnitude));
    value.mid = static_cast<int32_t>(static_cast<uint32_t>(magnitude >> 32));
    value.hi = 0;
    value.flags = negative ? INT32_MIN : 0;
}
} // namespace

void Decimal::Ctor(int32_t low, int32_t middle, int32_t high, bool isNegative, uint8_t scale)
{
    // Checked before any field is written, so a refused scale leaves the value as it was.
    if (scale > 28)
        ScriptRuntime::ThrowArgumentOutOfRange("scale");
    lo = low;
    mid = middle;
    hi = high;
    flags = (static_cast<int32_t>(scale) << 16) | (isNegative ? INT32_MIN : 0);
}

void Decimal::Ctor(int32_t value)
{
    Ctor(static_cast<int64_t>(value));
}

void Decimal::Ctor(int64_t value)
{
    const bool negative = value < 0;
    // Negates in unsigned arithmetic, so the smallest int64_t gives 2^63 without signed overflow.
    SetMagnitude(*this, negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value), negative);
}

// Through the decimal text, so the result is the double nearest the decimal (0.1m gives 0.1 and 1e-28m
// gives 1e-28, which a division by a power of ten, itself rounded, can miss).
double Decimal::ToDouble(Decimal value)
{
    Magnitude magnitude = MagnitudeOf(value);
    std::string digits;
    // Runs at least once, so zero still yields the digit "0".
    do
    {
        digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    // -1.50 becomes "-150e-2". With no decimal point in the text, the locale's separator has no
    // effect on strtod.
    const std::string text = (value.IsNegative() ? "-" : "") + digits + "e-" + std::to_string(value.GetScale());
    return std::strtod(text.c_str(), nullptr);
}

bool Decimal::Equals(const Decimal& other) const
{
    return CanonicalOf(*this) == CanonicalOf(other);
}

int32_t Decimal::GetHashCode() const
{
    const Canonical canonical = CanonicalOf(*this);
    const uint64_t low = static_cast<uint64_t>(canonical.magnitude);
    const uint64_t high = static_cast<uint64_t>(canonical.magnitude >> 64);
    // The scale is at most 28 and fills bits 56 to 60, clear of the sign at bit 63.
    const uint64_t mixed = low ^ (high * 0x9E3779B97F4A7C15ull) ^ (static_cast<uint64_t>(canonical.scale) << 56) ^
                           (canonical.negative ? 0x8000000000000000ull : 0);
    // Folds the upper half in, since the cast alone would drop the scale and sign.
    return static_cast<int32_t>(mixed ^ (mixed >> 32));
}
} // namespace System

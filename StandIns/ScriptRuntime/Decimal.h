#pragma once
// System.Decimal, minimal: a 96-bit unsigned magnitude, a scale (a power of ten from 0 to 28 it is
// divided by) and a sign, in the class library's field order. Two values are equal when they denote
// the same number (1.0 equals 1.00, 0 equals -0); no arithmetic beyond the conversion to double.
#include "StandIns/ScriptRuntime/ScriptClassMacros.h"

#include <cstdint>

namespace System
{
struct Decimal
{
    SCRIPT_STRUCT(Decimal)
    int32_t flags; // bit 31 the sign, bits 16 to 23 the scale
    int32_t hi;    // bits 64 to 95 of the magnitude
    int32_t lo;    // bits 0 to 31
    int32_t mid;   // bits 32 to 63

    // The parts as Decimal(int lo, int mid, int hi, bool isNegative, byte scale); a scale above 28 raises
    // ArgumentOutOfRangeException.
    void Ctor(int32_t low, int32_t middle, int32_t high, bool isNegative, uint8_t scale);
    void Ctor(int32_t value);
    void Ctor(int64_t value);

    int32_t GetScale() const { return (flags >> 16) & 0xFF; }
    bool IsNegative() const { return flags < 0; }

    static double ToDouble(Decimal value);
    bool Equals(const Decimal& other) const;
    int32_t GetHashCode() const; // equal values hash alike
    static bool op_Equality(Decimal a, Decimal b) { return a.Equals(b); }
    static bool op_Inequality(Decimal a, Decimal b) { return !a.Equals(b); }
};
static_assert(sizeof(Decimal) == 16, "a decimal is four 32-bit words");
} // namespace System

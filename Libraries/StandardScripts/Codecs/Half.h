#pragma once
// Half: a 16-bit IEEE 754 binary16 value (sign bit 15, five exponent bits with bias 15, ten mantissa
// bits) with its conversions to and from float. Narrowing rounds half a unit of the last kept bit
// away from zero and saturates to 65504 below 65536; widening is exact. Plain value; any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
struct Half
{
    SCRIPT_STRUCT(Half)
    uint16_t value;

    void Ctor(float f);
    void Ctor(double d); // narrowed to float first

    static float op_Implicit(Half half) { return ToFloat(half.value); }
    static Half op_Implicit(float f) { return Half{FromFloat(f)}; }

    static uint16_t FromFloat(float f);
    static float ToFloat(uint16_t bits);
};
} // namespace Ostrevan

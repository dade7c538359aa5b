#pragma once
// Float to half-float conversion through a 256-entry table indexed by the float's exponent.
// The table is built at compile time (constant-initialised), so it exists before any start-up
// code runs and needs no registration. Any thread.
#include <cstdint>

// Entry e: low 16 bits the half's base value scaled by 2 (one extra low bit for rounding), bits
// 16-23 (shift - 1), the right shift applied to the float's 23-bit mantissa.
const uint32_t* GetHalfFloatTable();

// Round half up on the bit below the half's last mantissa bit; overflow gives infinity, values
// below half the smallest subnormal give zero, NaN stays NaN (quiet bit set).
uint16_t FloatToHalf(float value);

// Exact: every half is representable as a float.
float HalfToFloat(uint16_t half);

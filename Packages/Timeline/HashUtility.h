#pragma once
// Hash mixing for the timeline's change checks: each value folds into the hash of the values before it,
// on 32-bit integers with wrap-around. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{
class HashUtility final : public System::Object
{
    SCRIPT_CLASS(HashUtility, System::Object)

public:
    // a ^ (b + 0x9E3779B9 + (a << 6) + (a >> 2)), the right shift arithmetic.
    static int32_t HashCombine(int32_t a, int32_t b);
    static int32_t HashCombine(int32_t a, int32_t b, int32_t c);
    static int32_t HashCombine(int32_t a, int32_t b, int32_t c, int32_t d);
    static int32_t HashCombine(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);
    static int32_t HashCombine(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f);

    // 0 for both zeros, else the bit pattern.
    static int32_t FloatHash(float value);
    // The low 32 bits of the pattern XOR the high 32 bits.
    static int32_t DoubleHash(double value);
};
} // namespace QuarnEngine::Timeline

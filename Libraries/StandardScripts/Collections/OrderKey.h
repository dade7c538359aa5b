#pragma once
// A pair of 32-bit integers ordered by the first, then the second. Keys compare by value, so keys far
// apart (a phase of 2147483647 beside a negative one) order as their numbers do. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
struct OrderKey
{
    SCRIPT_STRUCT(OrderKey)
    int32_t Primary = 0;
    int32_t Secondary = 0;

    void Ctor(int32_t primary, int32_t secondary)
    {
        Primary = primary;
        Secondary = secondary;
    }
    // Negative when this key orders first, 0 when equal, positive when it orders after.
    int32_t CompareTo(OrderKey other) const
    {
        if (Primary != other.Primary)
            return Primary < other.Primary ? -1 : 1;
        if (Secondary != other.Secondary)
            return Secondary < other.Secondary ? -1 : 1;
        return 0;
    }
};
} // namespace Ostrevan

#pragma once
// FourFieldValue: a 16-byte value a level object keeps in its saved fields: a float, an int and two more
// floats, in that order. The field value stream holds them first, second, fourth, third, which stored
// level data relies on. Plain value, any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Brenvik
{
struct FourFieldValue
{
    SCRIPT_STRUCT(FourFieldValue)
    float first = 0.0f;
    int32_t second = 0;
    float third = 0.0f;
    float fourth = 0.0f;

    void Ctor(float a, int32_t b, float c, float d)
    {
        first = a;
        second = b;
        third = c;
        fourth = d;
    }
};
static_assert(sizeof(FourFieldValue) == 16, "four 4-byte fields");
} // namespace Brenvik

#pragma once
// The native view of one Java call argument as the script side's jvalue lays it out: eight bytes, every
// member at byte 0, so writing one member overwrites the others. Arrays of it carry a Java call's
// arguments in argument order.
#include <cstdint>

union ScriptingJvalue
{
    bool z;
    int8_t b;
    char16_t c;
    int16_t s;
    int32_t i;
    int64_t j;
    float f;
    double d;
    void* l;
};
static_assert(sizeof(ScriptingJvalue) == 8, "jvalue is one 64-bit slot");

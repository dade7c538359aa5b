/*
 * Argument checks and scaling around the single generator m_Rand: a call that throws draws nothing
 * first, so the sequence stays where it was.
 */
#include "StandIns/ScriptRuntime/Random.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/ManagedThread.h"

#include <climits>

namespace System
{
void Random::Ctor()
{
    Ctor(Environment::get_TickCount());
}

void Random::Ctor(int32_t seed)
{
    Object::Ctor();
    m_Rand.SetSeed(seed);
}

int32_t Random::Next()
{
    return m_Rand.RangeInt(0, INT32_MAX);
}

int32_t Random::Next(int32_t maxValue)
{
    if (maxValue < 0)
        ScriptRuntime::ThrowArgumentOutOfRange("maxValue");
    return m_Rand.RangeInt(0, maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue)
{
    if (minValue > maxValue)
        ScriptRuntime::ThrowArgumentOutOfRange("minValue");
    return m_Rand.RangeInt(minValue, maxValue);
}

double Random::NextDouble()
{
    // A 32-bit draw fits a double exactly, so the largest, 4294967295, gives just under 1.
    return static_cast<double>(m_Rand.Get()) * (1.0 / 4294967296.0);
}

void Random::NextBytes(ScriptRuntime::Ref<Array<uint8_t>> buffer)
{
    if (buffer.IsNull())
        ScriptRuntime::ThrowArgumentNull("buffer");
    // Each byte spends a whole draw and keeps its top 8 bits: 0xAB123456 gives 0xAB.
    for (uint8_t& byte : *buffer)
        byte = static_cast<uint8_t>(m_Rand.Get() >> 24);
}
} // namespace System

#pragma once
// System.Random over the engine's one generator (Rand, xorshift128): the same seed gives the same
// numbers, but not the class library's sequence (nothing stored relies on it). Not thread-safe: one
// thread draws from an instance at a time.
#include "Runtime/Math/Random/Rand.h"
#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class Random : public Object
{
    SCRIPT_CLASS(Random, Object)

public:
    void Ctor(); // seeded from the clock (Environment.TickCount)
    void Ctor(int32_t seed);

    // [0, int.MaxValue).
    virtual int32_t Next();
    // [0, maxValue); 0 when maxValue is 0; below 0 raises ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t maxValue);
    // [minValue, maxValue); minValue when they are equal; minValue above maxValue raises
    // ArgumentOutOfRangeException.
    virtual int32_t Next(int32_t minValue, int32_t maxValue);
    // [0, 1).
    virtual double NextDouble();
    // Fills the array with random bytes; null raises ArgumentNullException.
    virtual void NextBytes(ScriptRuntime::Ref<Array<uint8_t>> buffer);

private:
    friend struct RandomAccess;
    Rand m_Rand;
};
} // namespace System

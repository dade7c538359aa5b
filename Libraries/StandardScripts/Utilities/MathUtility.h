#pragma once
// Number operations of the game's geometry and choices: range tests, positive modulo, snapping to a step,
// seeded and shared random values and small combinatorics. Snapping uses the engine's rounding (half to
// the even neighbour), so 2.5 steps snap to 2; a step of 0 gives not-a-number. The shared generator is the
// library's one (RandomUtility). Main thread (the generators are not synchronized).
#include "ScriptAPI/Core/Mathf.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Ostrevan
{
class MathUtility : public System::Object
{
    SCRIPT_CLASS(MathUtility, System::Object)

public:
    // Bounds included.
    static bool InRange(float v, float min, float max) { return v >= min && v <= max; }
    static bool InRange(int32_t v, int32_t min, int32_t max) { return v >= min && v <= max; }
    // Above max gives max (tested first), below min gives min.
    static double Clamp(double v, double min, double max);
    // -1 below 0, 0 for 0 (and -0), +1 otherwise: not-a-number gives +1.
    static int32_t Sign(float x);
    static bool IsEven(int32_t value) { return (value & 1) == 0; }
    static bool IsOdd(int32_t value) { return (value & 1) != 0; }
    // a modulo b with the sign of b; b = 0 gives a.
    static int32_t Mod(int32_t a, int32_t b);
    static int64_t Mod(int64_t a, int64_t b);
    // fmod(fmod(a, b) + b, b).
    static float Repeat(float a, float b);
    static float RoundToStep(float v, float step);
    static float FloorToStep(float v, float step);
    static float CeilToStep(float v, float step);
    // The text as a float (one culture here: the invariant one, with "," group separators), or fallback
    // when it does not parse or is null.
    static float ParseFloat(ScriptRuntime::Ref<System::String> text, float fallback);

    // [0, 1) from the shared generator.
    static double NextDouble();
    // [min, max) from the shared generator.
    static int32_t Next(int32_t min, int32_t max);
    // a + (b - a) * NextDouble().
    static double Range(double a, double b);
    // Random.Range(min, max) right after Random.InitState(seed), with Random.state put back afterwards, so
    // the engine's sequence that other code draws from is not disturbed.
    static float SeededRange(int32_t seed, float min, float max);

    // n! in wrapping 64-bit arithmetic (wraps from 21 on); 1 for n <= 1.
    static int64_t Factorial(int64_t n);
    // n! / (k! (n - k)!) with the wrapping factorials; 1 for n < 2; a wrapped divisor of 0 gives 0.
    static int64_t Binomial(int64_t n, int64_t k);
    static double BinomialProbability(int32_t n, int32_t k, double p);

private:
    // f(v / step) * step, with f the engine's rounding, floor or ceiling.
    SCRIPT_HIDDEN static float SnapToStep(float (*f)(float), float v, float step) { return f(v / step) * step; }
};
} // namespace Ostrevan

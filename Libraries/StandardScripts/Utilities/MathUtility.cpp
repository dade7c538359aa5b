/*
 * Settles signs, zero divisors and overflow before the arithmetic that they would upset. Both Mod
 * overloads share one template, the step functions hand an engine rounding function to SnapToStep,
 * and the combinatorics rest on one wrapping factorial. NextDouble, Next and Range advance the
 * library's shared generator, while SeededRange borrows the engine's generator and puts its state
 * back.
 */
#include "Libraries/StandardScripts/Utilities/MathUtility.h"

#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "ScriptAPI/Core/Random.h"

#include <cmath>

namespace Ostrevan
{
using ScriptRuntime::Ref;

namespace MathUtilityCpp
{
// The remainder moved to b's sign. Equal to ((a % b) + b) % b, without its overflow for b near the type's
// limits, and b = -1 answers 0 where the plain remainder of the smallest value would trap.
template <class I> I PositiveMod(I a, I b)
{
    if (b == 0)
        return a;
    if (b == -1)
        return 0;
    I r = a % b;
    // A nonzero remainder has a's sign, so adding b once moves it across: -7 mod 3 has r = -1 and
    // gives 2, 7 mod -3 has r = 1 and gives -2.
    if (r != 0 && ((r < 0) != (b < 0)))
        r += b;
    return r;
}

uint64_t WrappingFactorial(int64_t n)
{
    uint64_t product = 1; // unsigned: the wrap is defined
    for (int64_t i = 2; i <= n; ++i)
        product *= static_cast<uint64_t>(i);
    return product;
}
} // namespace MathUtilityCpp

double MathUtility::Clamp(double v, double min, double max)
{
    if (v > max)
        return max;
    if (v < min)
        return min;
    return v;
}

int32_t MathUtility::Sign(float x)
{
    if (x < 0.0f)
        return -1;
    return x == 0.0f ? 0 : 1;
}

int32_t MathUtility::Mod(int32_t a, int32_t b)
{
    return MathUtilityCpp::PositiveMod(a, b);
}

int64_t MathUtility::Mod(int64_t a, int64_t b)
{
    return MathUtilityCpp::PositiveMod(a, b);
}

float MathUtility::Repeat(float a, float b)
{
    // For a = -1 and b = 3 the steps are -1, 2, 2. Unlike Mod, b = 0 gives not-a-number.
    return std::fmod(std::fmod(a, b) + b, b);
}

float MathUtility::RoundToStep(float v, float step)
{
    return SnapToStep(&QuarnEngine::Mathf::Round, v, step);
}

float MathUtility::FloorToStep(float v, float step)
{
    return SnapToStep(&QuarnEngine::Mathf::Floor, v, step);
}

float MathUtility::CeilToStep(float v, float step)
{
    return SnapToStep(&QuarnEngine::Mathf::Ceil, v, step);
}

float MathUtility::ParseFloat(Ref<System::String> text, float fallback)
{
    if (text.IsNull())
        return fallback;
    try
    {
        return InvariantFormat::ParseFloat(text);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        // Only the two parse failures turn into the fallback; other managed exceptions go on to
        // the caller.
        if (!e.Is<System::FormatException>() && !e.Is<System::OverflowException>())
            throw;
        return fallback;
    }
}

double MathUtility::NextDouble()
{
    return RandomUtility::get_Generator()->NextDouble();
}

int32_t MathUtility::Next(int32_t min, int32_t max)
{
    return RandomUtility::get_Generator()->Next(min, max);
}

double MathUtility::Range(double a, double b)
{
    // b may lie below a: Range(5, 2) with a draw of 0.5 gives 3.5.
    return a + (b - a) * NextDouble();
}

float MathUtility::SeededRange(int32_t seed, float min, float max)
{
    // Must be declared before InitState, since construction saves the state. The destructor runs
    // after the result is computed, and also when an exception leaves the function.
    struct RestoreState
    {
        QuarnEngine::Random::State saved = QuarnEngine::Random::get_state();
        ~RestoreState() { QuarnEngine::Random::set_state(saved); }
    } restore;
    QuarnEngine::Random::InitState(seed);
    return QuarnEngine::Random::Range(min, max);
}

int64_t MathUtility::Factorial(int64_t n)
{
    return static_cast<int64_t>(MathUtilityCpp::WrappingFactorial(n));
}

int64_t MathUtility::Binomial(int64_t n, int64_t k)
{
    if (n < 2)
        return 1;
    const int64_t numerator = Factorial(n);
    // Multiplied unsigned so that the wrap is defined. Binomial(5, 2) is 120 / (2 * 6) = 10.
    const int64_t divisor = static_cast<int64_t>(MathUtilityCpp::WrappingFactorial(k) *
                                                 MathUtilityCpp::WrappingFactorial(n - k));
    // From 66! on, a factorial holds at least 64 factors of two and wraps to 0.
    if (divisor == 0)
        return 0;
    if (divisor == -1) // the one quotient that overflows: its wrap is the negation
        return static_cast<int64_t>(0 - static_cast<uint64_t>(numerator));
    return numerator / divisor;
}

double MathUtility::BinomialProbability(int32_t n, int32_t k, double p)
{
    // For n = 3, k = 1, p = 0.5 this is 3 * 0.5 * 0.25 = 0.375.
    return static_cast<double>(Binomial(n, k)) * std::pow(p, k) * std::pow(1.0 - p, n - k);
}
} // namespace Ostrevan

/*
 * Computes scalar float maths and keeps no state between calls. Min, Max and Clamp01 are the
 * building blocks of the interpolation, tolerance and spring functions, so the way their
 * comparisons treat NaN carries into those. The integer conversions round as floats first and
 * convert last. SmoothDamp holds its state in the caller's velocity argument, so a caller must
 * pass the same variable from one step to the next.
 */
#include "ScriptAPI/Core/Mathf.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Math/FloatToInt.h"

#include <cmath>
#include <limits>

namespace QuarnEngine
{
namespace MathfNatives
{
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Mathf__NextPowerOfTwo>
    s_NextPowerOfTwo("QuarnEngine.Mathf::NextPowerOfTwo(System.Int32)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Mathf__GammaToLinearSpace>
    s_GammaToLinearSpace("QuarnEngine.Mathf::GammaToLinearSpace(System.Single)");
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Mathf__LinearToGammaSpace>
    s_LinearToGammaSpace("QuarnEngine.Mathf::LinearToGammaSpace(System.Single)");
// Bound here, although it belongs to Time, because the short SmoothDamp needs the frame's step.
ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Time__get_deltaTime>
    s_GetDeltaTime("QuarnEngine.Time::get_deltaTime()");
} // namespace MathfNatives

int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    return MathfNatives::s_NextPowerOfTwo.Get()(value);
}

float Mathf::GammaToLinearSpace(float value)
{
    return MathfNatives::s_GammaToLinearSpace.Get()(value);
}

float Mathf::LinearToGammaSpace(float value)
{
    return MathfNatives::s_LinearToGammaSpace.Get()(value);
}

float Mathf::Sin(float f)
{
    return static_cast<float>(std::sin(static_cast<double>(f)));
}
float Mathf::Cos(float f)
{
    return static_cast<float>(std::cos(static_cast<double>(f)));
}
float Mathf::Tan(float f)
{
    return static_cast<float>(std::tan(static_cast<double>(f)));
}
float Mathf::Acos(float f)
{
    // An argument outside -1 to 1 has no arc cosine and gives NaN; there is no clamp first.
    return static_cast<float>(std::acos(static_cast<double>(f)));
}
float Mathf::Atan(float f)
{
    return static_cast<float>(std::atan(static_cast<double>(f)));
}
float Mathf::Atan2(float y, float x)
{
    // The signs of both arguments choose the quadrant: (1, -1) gives about 2.356, where Atan(1 /
    // -1) would give about -0.785.
    return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
}
float Mathf::Sqrt(float f)
{
    // Stays in float: an IEEE square root is correctly rounded, so widening to double would gain
    // nothing.
    return std::sqrt(f);
}
float Mathf::Abs(float f)
{
    return std::fabs(f);
}

// Negation wraps: the most negative int stays itself.
int32_t Mathf::Abs(int32_t value)
{
    // The subtraction is unsigned because negating the most negative int as a signed value is
    // undefined. For -5 it is 0 - 4294967291, which wraps to 5.
    return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
}

float Mathf::Min(float a, float b)
{
    // A comparison with NaN is false, so b is returned when either argument is NaN. The order of
    // arguments therefore matters: (NaN, 1) gives 1, (1, NaN) gives NaN. Max behaves the same way.
    return a < b ? a : b;
}
int32_t Mathf::Min(int32_t a, int32_t b)
{
    return a < b ? a : b;
}
float Mathf::Max(float a, float b)
{
    return a > b ? a : b;
}
int32_t Mathf::Max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}

float Mathf::Max(ScriptRuntime::Ref<System::Array<float>> values)
{
    const int32_t length = values->Length(); // a null array raises NullReferenceException
    // An empty array gives 0 instead of raising, and the return also keeps the read of element 0
    // in range.
    if (length == 0)
        return 0.0f;
    float result = (*values)[0];
    // A NaN in the first element stays as the result, since nothing compares greater than it; a
    // later NaN is skipped.
    for (int32_t i = 1; i < length; ++i)
        if ((*values)[i] > result)
            result = (*values)[i];
    return result;
}

float Mathf::Pow(float f, float p)
{
    // A negative base with a fractional exponent gives NaN.
    return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
}
float Mathf::Exp(float power)
{
    return static_cast<float>(std::exp(static_cast<double>(power)));
}
float Mathf::Log(float f)
{
    return static_cast<float>(std::log(static_cast<double>(f)));
}

// The class library's logarithm to a base, with its special cases in its order.
float Mathf::Log(float f, float p)
{
    const double a = f;
    const double newBase = p;
    if (std::isnan(a))
        return f;
    if (std::isnan(newBase))
        return p;
    if (newBase == 1.0)
        return std::numeric_limits<float>::quiet_NaN();
    // With f equal to 1 these bases pass on to the division, which gives a zero: log(1) is 0 and
    // the divisor is infinite.
    if (a != 1.0 && (newBase == 0.0 || (std::isinf(newBase) && newBase > 0.0)))
        return std::numeric_limits<float>::quiet_NaN();
    // The change of base: for f = 8 and p = 2 it is 2.0794 / 0.6931 = 3.
    return static_cast<float>(std::log(a) / std::log(newBase));
}

float Mathf::Ceil(float f)
{
    return std::ceil(f);
}
float Mathf::Floor(float f)
{
    return std::floor(f);
}

// Ties to even, decided on the exact fraction of the widened value.
float Mathf::Round(float f)
{
    const double d = f;
    double integral;
    // modf truncates toward zero and gives both parts the sign of d: 2.5 splits into 2 and 0.5,
    // -2.5 into -2 and -0.5.
    const double fraction = std::modf(d, &integral);
    const bool integralIsEven = std::fmod(integral, 2.0) == 0.0;
    if (d >= 0.0)
    {
        // Adding 0.5 in double is exact where float would round: 0.49999997 + 0.5 would become 1
        // in float, but here stays below 1 and floors to 0.
        if (fraction != 0.5)
            return static_cast<float>(std::floor(d + 0.5));
        // A tie goes to the even neighbour: 2.5 gives 2, 3.5 gives 4.
        return static_cast<float>(integralIsEven ? integral : integral + 1.0);
    }
    // NaN also comes this way, since d >= 0 is false for it, and leaves as NaN.
    if (fraction != -0.5)
        return static_cast<float>(std::ceil(d - 0.5));
    return static_cast<float>(integralIsEven ? integral : integral - 1.0);
}

int32_t Mathf::CeilToInt(float f)
{
    return SaturatingFloatToInt32(std::ceil(f));
}
int32_t Mathf::FloorToInt(float f)
{
    return SaturatingFloatToInt32(std::floor(f));
}
int32_t Mathf::RoundToInt(float f)
{
    // Inherits ties to even from Round: 2.5 gives 2, not 3.
    return SaturatingFloatToInt32(Round(f));
}

// Negative zero counts as positive; NaN as negative.
float Mathf::Sign(float f)
{
    return f >= 0.0f ? 1.0f : -1.0f;
}

// The bounds are not ordered first: with min > max the first test that holds wins.
float Mathf::Clamp(float value, float min, float max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

int32_t Mathf::Clamp(int32_t value, int32_t min, int32_t max)
{
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

float Mathf::Clamp01(float value)
{
    // NaN fails both tests and is returned as it came, so a NaN t passes on through Lerp and
    // SmoothStep.
    if (value < 0.0f)
        return 0.0f;
    return value > 1.0f ? 1.0f : value;
}

float Mathf::Lerp(float a, float b, float t)
{
    // t = 0 gives a, and t = 1 gives b as closely as (b - a) + a rounds.
    return (b - a) * Clamp01(t) + a;
}
float Mathf::LerpUnclamped(float a, float b, float t)
{
    // t outside 0 to 1 extrapolates: from 10 to 20, t = 1.5 gives 25.
    return (b - a) * t + a;
}

float Mathf::SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    // The cubic 3t² - 2t³, flat at both ends. For t = 0.25 it is 0.1875 - 0.03125 = 0.15625, so
    // from 0 to 10 gives 1.5625.
    const float s = t * (t * 3.0f) + t * (t * (t * -2.0f));
    return s * to + (1.0f - s) * from;
}

float Mathf::InverseLerp(float a, float b, float value)
{
    // An empty range would divide by zero below.
    if (a == b)
        return 0.0f;
    // Also works for a descending range: a = 20, b = 10, value = 15 gives -5 / -10 = 0.5.
    const float r = (value - a) / (b - a);
    if (r < 0.0f)
        return 0.0f;
    return r > 1.0f ? 1.0f : r;
}

// Relative tolerance 1e-6, with a floor so values at zero compare equal to each other. Strict.
bool Mathf::Approximately(float a, float b)
{
    // Near 1000 the tolerance is about 0.001. A NaN on either side makes the difference NaN and
    // the result false.
    return std::fabs(b - a) < Max(0.000001f * Max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}

// Can return length itself when t lies just below a multiple of it.
float Mathf::Repeat(float t, float length)
{
    // floor, unlike truncation, brings a negative t into range: t = -1, length = 3 gives -1 - (-1
    // * 3) = 2. The tests below trim what rounding leaves just outside.
    const float v = t - std::floor(t / length) * length;
    if (v < 0.0f)
        return 0.0f;
    return v > length ? length : v;
}

float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime)
{
    const float deltaTime = MathfNatives::s_GetDeltaTime.Get()();
    // An infinite maxSpeed makes the allowed change infinite, so the speed clamp never takes
    // effect.
    return SmoothDamp(current, target, currentVelocity, smoothTime, std::numeric_limits<float>::infinity(), deltaTime);
}

// A critically damped spring (the exponential's Pade-like approximation), clamped in speed, that never
// overshoots the target.
float Mathf::SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                        float deltaTime)
{
    // Must come before the division, and keeps a zero smoothTime from turning an infinite maxSpeed
    // into NaN in maxChange.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x): for x = 1 it is 1 / 2.715 = 0.368. The polynomial's terms are positive
    // for x > 0, so k falls from 1 toward 0 and a long step cannot blow up.
    const float k = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float maxChange = smoothTime * maxSpeed;
    if (change > maxChange)
        change = maxChange;
    else if (change < -maxChange)
        change = -maxChange;
    // The spring aims at a target no farther from current than maxChange; the overshoot test below
    // still uses the real one.
    const float shiftedTarget = current - change;
    const float temp = (omega * change + currentVelocity) * deltaTime;
    // From 0 to 10 at rest with smoothTime 1 and deltaTime 0.5: change = -10, temp = -10, so
    // output = 10 + 0.368 * -20 = 2.63, and the velocity becomes 7.37.
    float output = shiftedTarget + k * (change + temp);
    // True when the output lies past the target as seen from current, whichever side the move
    // started on. A downward move that lands exactly on the target also counts.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        currentVelocity = (output - target) / deltaTime;
    }
    else
        currentVelocity = k * (currentVelocity - omega * temp);
    return output;
}
} // namespace QuarnEngine

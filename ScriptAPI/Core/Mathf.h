#pragma once
// QuarnEngine.Mathf: the script API's single-precision scalar maths (clamping, interpolation, rounding,
// trigonometry, tolerance tests). Static members only. Three members call natives; the rest compute here,
// the transcendental functions in double precision narrowed to float. Any thread, except SmoothDamp's
// short form (it reads the frame's delta time: main thread).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <limits>

namespace QuarnEngine
{
class Mathf final : public System::Object
{
    SCRIPT_CLASS(Mathf, System::Object)

public:
    // The tolerance floor of Approximately: the smallest normal float, since this platform flushes
    // denormals to zero (a denormal floor would be no floor at all).
    static inline float Epsilon = 1.17549435e-38f;
    static constexpr float PI = 3.14159274f;
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.29578f;
    static constexpr float Infinity = std::numeric_limits<float>::infinity();
    static constexpr float NegativeInfinity = -std::numeric_limits<float>::infinity();

    static int32_t NextPowerOfTwo(int32_t value);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    static float Abs(float f);
    static int32_t Abs(int32_t value);
    static float Min(float a, float b);
    static int32_t Min(int32_t a, int32_t b);
    static float Max(float a, float b);
    static int32_t Max(int32_t a, int32_t b);
    static float Max(ScriptRuntime::Ref<System::Array<float>> values);
    static float Pow(float f, float p);
    static float Exp(float power);
    static float Log(float f, float p);
    static float Log(float f);
    static float Ceil(float f);
    static float Floor(float f);
    static float Round(float f);
    // The three ToInt conversions saturate at the int range; NaN gives int.MinValue.
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    static float Sign(float f);
    static float Clamp(float value, float min, float max);
    static int32_t Clamp(int32_t value, int32_t min, int32_t max);
    static float Clamp01(float value);
    static float Lerp(float a, float b, float t);
    static float LerpUnclamped(float a, float b, float t);
    static float SmoothStep(float from, float to, float t);
    static float InverseLerp(float a, float b, float value);
    static bool Approximately(float a, float b);
    static float Repeat(float t, float length);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime);
    static float SmoothDamp(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime);
};
} // namespace QuarnEngine

/*
 * Turns a time and two frame deltas into six shader vectors and writes them to a device's built-in
 * table. The overload without a device looks up the current one and forwards to the other, which
 * fills in missing values from the time manager. The arithmetic is kept in
 * ComputeShaderTimeVectors, which touches no device or manager.
 */
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"

#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ShaderUtilitiesCpp
{
Vector4f TimeVector(float t)
{
    return Vector4f(t * 0.05f, t, t * 2.0f, t * 3.0f);
}

float ClampDelta(float delta)
{
    return std::clamp(delta, kShaderDeltaTimeMin, kShaderDeltaTimeMax);
}
} // namespace ShaderUtilitiesCpp

ShaderTimeVectors ComputeShaderTimeVectors(float time, float deltaTime, float smoothDeltaTime)
{
    using namespace ShaderUtilitiesCpp;
    const float pi = std::numbers::pi_v<float>;
    const float dt = ClampDelta(deltaTime);
    const float sdt = ClampDelta(smoothDeltaTime);
    ShaderTimeVectors vectors;
    vectors.time = TimeVector(time);
    // The raw delta is subtracted here, not the clamped one, so after a long frame this is still
    // the time of the previous frame.
    vectors.lastTime = TimeVector(time - deltaTime);
    vectors.sinTime = Vector4f(std::sin(time / 8.0f), std::sin(time / 4.0f), std::sin(time / 2.0f), std::sin(time));
    vectors.cosTime = Vector4f(std::cos(time / 8.0f), std::cos(time / 4.0f), std::cos(time / 2.0f), std::cos(time));
    // Each component is a sawtooth that restarts at pi: time 4 gives about 0.858 in the first and
    // 8 mod pi, about 1.717, in the second.
    vectors.piTime = Vector4f(std::fmod(time, pi), std::fmod(time * 2.0f, pi), std::fmod(time * 3.0f, pi),
                              std::fmod(time * 4.0f, pi));
    // The clamp keeps both divisors above zero: a delta of 0 is stored as 0.005 with reciprocal
    // 200.
    vectors.deltaTime = Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt);
    return vectors;
}

void SetShaderTimeParams(GfxDevice& device, float time)
{
    // These stay zero without a time manager, and the clamp then turns them into the minimum
    // delta.
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
    if (const TimeManager* manager = GetTimeManagerIfExists())
    {
        if (time < 0.0f)
            time = static_cast<float>(manager->GetTimeSinceSceneLoad());
        deltaTime = manager->GetDeltaTime();
        smoothDeltaTime = manager->GetSmoothDeltaTime();
    }
    else if (time < 0.0f)
        time = 0.0f;
    const ShaderTimeVectors vectors = ComputeShaderTimeVectors(time, deltaTime, smoothDeltaTime);
    device.SetBuiltinParamVector(kShaderVecTime, vectors.time);
    device.SetBuiltinParamVector(kShaderVecLastTime, vectors.lastTime);
    device.SetBuiltinParamVector(kShaderVecSinTime, vectors.sinTime);
    device.SetBuiltinParamVector(kShaderVecCosTime, vectors.cosTime);
    device.SetBuiltinParamVector(kShaderVecPiTime, vectors.piTime);
    device.SetBuiltinParamVector(kShaderVecDeltaTime, vectors.deltaTime);
}

void SetShaderTimeParams(float time)
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        SetShaderTimeParams(*device, time);
}

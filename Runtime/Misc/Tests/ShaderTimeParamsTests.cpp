// The shaders' time vectors: their formulas with the delta-time clamps, and the player's time step
// writing the time manager's clock into the device's built-in table every frame.
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/Tests/PlayerLoopTestSupport.h"
#include "Runtime/Shaders/ShaderImpl/ShaderUtilities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ShaderTimeParamsTestsCpp
{
void ExpectVector(const Vector4f& actual, const Vector4f& expected)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-4f * std::max(1.0f, std::fabs(expected[i]))) << "component " << i;
}
} // namespace ShaderTimeParamsTestsCpp
using namespace ShaderTimeParamsTestsCpp;

TEST(ShaderTimeParams, DeltaTimesAreClampedBeforeTheirReciprocals)
{
    struct Case
    {
        float deltaTime;
        float smoothDeltaTime;
        Vector4f expected;
    };
    const Case cases[] = {
        {0.001f, 0.001f, Vector4f(0.005f, 200.0f, 0.005f, 200.0f)},
        {1.0f, 1.0f, Vector4f(0.2f, 5.0f, 0.2f, 5.0f)},
        {0.02f, 0.0f, Vector4f(0.02f, 50.0f, 0.005f, 200.0f)},
        {0.1f, 0.5f, Vector4f(0.1f, 10.0f, 0.2f, 5.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.deltaTime);
        ExpectVector(ComputeShaderTimeVectors(3.0f, c.deltaTime, c.smoothDeltaTime).deltaTime, c.expected);
    }
}

TEST(ShaderTimeParams, TimeVectorsFollowTheirFormulas)
{
    const float t = 10.0f;
    const float pi = std::numbers::pi_v<float>;
    const ShaderTimeVectors v = ComputeShaderTimeVectors(t, 1.0f, 0.02f);
    ExpectVector(v.time, Vector4f(0.5f, 10.0f, 20.0f, 30.0f));
    ExpectVector(v.lastTime, Vector4f(0.45f, 9.0f, 18.0f, 27.0f)); // the unclamped delta
    ExpectVector(v.sinTime, Vector4f(std::sin(1.25f), std::sin(2.5f), std::sin(5.0f), std::sin(10.0f)));
    ExpectVector(v.cosTime, Vector4f(std::cos(1.25f), std::cos(2.5f), std::cos(5.0f), std::cos(10.0f)));
    ExpectVector(v.piTime, Vector4f(std::fmod(10.0f, pi), std::fmod(20.0f, pi), std::fmod(30.0f, pi),
                                    std::fmod(40.0f, pi)));
}

TEST(ShaderTimeParams, ThePlayersTimeStepWritesTheClockIntoTheDeviceEveryFrame)
{
    FakeLoopClock clock;
    ScopedTimeManager time;
    GfxDeviceNull device;
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    PlayerLoopCallback saved[kPlayerLoopStepCount];
    std::copy_n(GetPlayerLoopStepTable().callbacks, kPlayerLoopStepCount, saved);
    RegisterPlayerCallbacks();
    PlayerLoopCallback step = GetPlayerLoopStepTable().callbacks[kInitializationPlayerUpdateTime];
    ASSERT_NE(step, nullptr);
    for (int frame = 0; frame < 6; ++frame)
    {
        clock.Advance(0.05);
        device.ClearBuiltinParamsChanged();
        step();
        SCOPED_TRACE(frame);
        EXPECT_TRUE(device.AreBuiltinParamsChanged());
        const float t = static_cast<float>(time->GetTimeSinceSceneLoad());
        ExpectVector(device.GetBuiltinParamVector(kShaderVecTime), Vector4f(t * 0.05f, t, t * 2.0f, t * 3.0f));
        const float dt = std::clamp(time->GetDeltaTime(), kShaderDeltaTimeMin, kShaderDeltaTimeMax);
        EXPECT_NEAR(device.GetBuiltinParamVector(kShaderVecDeltaTime).y, 1.0f / dt, 1e-2f);
    }
    EXPECT_GT(time->GetCurTime(), 0.1) << "the frames advanced the clock";
    std::copy_n(saved, kPlayerLoopStepCount, GetPlayerLoopStepTable().callbacks);
    SetGfxDevice(previous);
}

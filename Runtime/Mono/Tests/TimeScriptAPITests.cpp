// The script-side Time class read and set from script code through the registered natives, over the
// time manager the frames advance.
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Mono/Tests/MonoTestEnvironment.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

namespace MonoTests
{
using QuarnEngine::Time;
using TimeScriptAPI = MonoFixture;

TEST_F(TimeScriptAPI, ClocksReadTheTimeManagerAsFloatSeconds)
{
    // Moves the clocks on before they are compared, so the checks do not rest on starting values
    // alone.
    RunFrames(3);
    // Exact equality works because the expected side is narrowed to float by the cast. Values
    // compared without a cast are taken from the manager as they are.
    EXPECT_EQ(Time::get_time(), static_cast<float>(m_Time->GetCurTime()));
    EXPECT_EQ(Time::get_timeSinceLevelLoad(), static_cast<float>(m_Time->GetTimeSinceSceneLoad()));
    EXPECT_EQ(Time::get_deltaTime(), m_Time->GetDeltaTime());
    EXPECT_EQ(Time::get_unscaledTime(), static_cast<float>(m_Time->GetUnscaledTime()));
    EXPECT_EQ(Time::get_unscaledDeltaTime(), m_Time->GetUnscaledDeltaTime());
    EXPECT_EQ(Time::get_fixedTime(), static_cast<float>(m_Time->GetFixedTime()));
    EXPECT_EQ(Time::get_fixedDeltaTime(), m_Time->GetFixedDeltaTime());
    EXPECT_EQ(Time::get_maximumDeltaTime(), m_Time->GetMaximumDeltaTime());
    EXPECT_EQ(Time::get_smoothDeltaTime(), m_Time->GetSmoothDeltaTime());
    EXPECT_EQ(Time::get_frameCount(), m_Time->GetFrameCount());
    // The fixture's frames last a thirtieth of a second, about 0.0333, and the tolerance is
    // 0.0001.
    EXPECT_NEAR(Time::get_deltaTime(), 1.0f / 30.0f, 1e-4f);
    const int32_t frame = Time::get_frameCount();
    RunFrame();
    EXPECT_EQ(Time::get_frameCount(), frame + 1);
}

TEST_F(TimeScriptAPI, FrameTimeHoldsWithinAFrameWhileRealTimeMovesOn)
{
    RunFrame();
    // Since the clock moves on with every read, two real time reads must differ, and the strict
    // comparison below needs no waiting.
    SetClockAdvancePerRead(0.001);
    const float time = Time::get_time();
    const float realtime = Time::get_realtimeSinceStartup();
    // Read again after a real time read, so the clock has moved between the two and the frame time
    // still has to match.
    EXPECT_EQ(Time::get_time(), time);
    EXPECT_GT(Time::get_realtimeSinceStartup(), realtime);
}

TEST_F(TimeScriptAPI, TimeScaleZeroStopsTheScaledClockAndNegativeIsRefusedWithOneError)
{
    Time::set_timeScale(0.0f);
    EXPECT_EQ(Time::get_timeScale(), 0.0f);
    // Both clocks are sampled before the frame runs, so the frame alone accounts for any
    // difference.
    const float scaled = Time::get_time();
    const float unscaled = Time::get_unscaledTime();
    RunFrame();
    EXPECT_EQ(Time::get_deltaTime(), 0.0f);
    EXPECT_EQ(Time::get_time(), scaled);
    EXPECT_GT(Time::get_unscaledTime(), unscaled);
    EXPECT_GT(Time::get_unscaledDeltaTime(), 0.0f);

    // A value other than 0 and 1 makes the refusal visible: after the negative call the scale must
    // still read 2, neither reset nor clamped.
    Time::set_timeScale(2.0f);
    m_Log.Clear();
    Time::set_timeScale(-1.0f); // returns normally: no script exception
    EXPECT_EQ(Time::get_timeScale(), 2.0f);
    const auto entries = m_Log.GetEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(m_Log.HasEntryContaining("Time.timeScale is out of range. The value cannot be less than 0.0"));
    m_Log.Clear();
    // Returns to normal speed instead of leaving the 2 set above.
    Time::set_timeScale(1.0f);
}
} // namespace MonoTests

// The time manager: frame, unscaled, smoothed and fixed-step time within the configured limits,
// the first frames after a reset, a scene load and a pause, the time scale, the consistency
// clamps, the frame-event budget and the serialized form. The engine clock is a fake one.
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/Tests/InputTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/TypeTreeIterator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace TimeManagerTestsLocal
{
// A time manager past its two special first frames (the reset frame keeps the time, the frame
// after it takes the nominal 0.02 s), so every later frame measures real time.
struct RunningClock
{
    // The clock is declared before the manager because members are built in order and destroyed in
    // reverse. The manager's reset on creation already reads the fake clock, and the clock
    // outlives the manager.
    FakeEngineClock clock;
    ScopedManager<TimeManager> time{kTimeManagerSlot};

    RunningClock()
    {
        // After both frames the frame time is 0.02: the first leaves it at 0 and the second adds
        // the nominal step. The fixed step due at time 0 has been used up as well.
        Frame(0.02);
        Frame(0.02);
    }

    // More fixed steps than any frame of these tests may take: a loop that would never end stops
    // here, so the test fails instead of hanging.
    static constexpr int kRunawaySteps = 100000;

    // One frame of `real` seconds: the frame advance, then the fixed steps; returns their count.
    int Frame(double real)
    {
        // The clock has to move before Update, which measures the time since the previous frame.
        // The fixed steps come last because they catch up with the frame time that Update sets.
        clock.Advance(real);
        time->Update();
        int steps = 0;
        // The count is tested first, so once the limit is reached no further step is taken.
        while (steps < kRunawaySteps && time->StepFixedTime())
            ++steps;
        return steps;
    }
};
} // namespace TimeManagerTestsLocal

TEST(TimeManager, KeepsTheTimeOnTheFirstFrameAndTakesTheNominalStepOnTheSecond)
{
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    EXPECT_EQ(time->GetFrameCount(), 0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f) << "a reset while playing reports the nominal delta";

    clock.Advance(0.5);
    time->Update();
    EXPECT_EQ(time->GetFrameCount(), 1);
    // Half a second has passed, yet the game time stays at 0. The dynamic clock has recorded the
    // 0.5 s, while the active one, which GetUnscaledTime reads, still holds the reset value.
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_DOUBLE_EQ(time->GetUnscaledTime(), 0.0) << "the active clock is not refreshed on the reset frame";
    EXPECT_DOUBLE_EQ(time->GetDynamicTime().m_UnscaledTime, 0.5);

    // Scaled and unscaled time part here: the game time moves by the nominal 0.02 while the
    // unscaled delta reports the real 0.25.
    clock.Advance(0.25);
    time->Update();
    EXPECT_FLOAT_EQ(static_cast<float>(time->GetCurTime()), 0.02f) << "nominal step, whatever the real time";
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(time->GetUnscaledDeltaTime(), 0.25f);

    // The first measured frame: 0.02 from the nominal step plus 0.05 elapsed gives 0.07.
    clock.Advance(0.05);
    time->Update();
    EXPECT_NEAR(time->GetCurTime(), 0.07, 1e-9) << "from now on the real elapsed time";
    EXPECT_NEAR(time->GetDeltaTime(), 0.05f, 1e-6f);
    EXPECT_EQ(time->GetRenderFrameCount(), 3);
}

TEST(TimeManager, AdvancesByTheScaledElapsedTimeWithinTheLimitsWhenFramesRun)
{
    using namespace TimeManagerTestsLocal;
    struct Case
    {
        float scale;
        double real;
        double expectedDelta;
    };
    const Case cases[] = {
        {1.0f, 0.016, 0.016},             // scale 1 follows real time exactly
        {0.5f, 0.1, 0.05},
        {2.0f, 0.1, 0.2},
        {1.0f, 2.0, 0.33333334f},         // a long hitch is capped at the maximum step
        {0.5f, 2.0, 0.33333334f * 0.5f},  // the cap is in real time, then scaled
        {1.0f, 0.0, 0.00001f},            // no time passed: the smallest step
        {0.0f, 0.1, 0.0},                 // time scale 0 freezes the game time
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " real " << c.real);
        // A fresh clock for each case keeps the scale and time of one case out of the next, and
        // puts the measured frame past the two special ones.
        RunningClock running;
        running.time->SetTimeScale(c.scale);
        // The frame time is compared before and after because the clock already stands at 0.02
        // when the measured frame begins.
        const double before = running.time->GetFrameTime();
        running.Frame(c.real);
        EXPECT_NEAR(running.time->GetFrameTime() - before, c.expectedDelta, 1e-6);
        // When no time has passed the unscaled delta must read 0. The smallest step of 0.00001
        // applies to game time alone, and the tolerance is fine enough to tell the two apart.
        EXPECT_NEAR(running.time->GetUnscaledDeltaTime(), c.real, 1e-6) << "unscaled time is never capped";
    }
}

TEST(TimeManager, MeasuresTheFrameAfterAHitchFromTheEndOfTheHitch)
{
    TimeManagerTestsLocal::RunningClock running;
    // The 2 s frame adds about 0.333 s of game time. The remaining 1.667 s are dropped, so the
    // next frame adds 0.016 and nothing more.
    running.Frame(2.0);
    const double afterHitch = running.time->GetFrameTime();
    running.Frame(0.016);
    EXPECT_NEAR(running.time->GetFrameTime() - afterHitch, 0.016, 1e-9) << "the lost span is not caught up";
}

TEST(TimeManager, FreezesFrameAndFixedClocksButCountsFramesWhenTheScaleIsZero)
{
    TimeManagerTestsLocal::RunningClock running;
    running.time->SetTimeScale(0.0f);
    const double frameTime = running.time->GetFrameTime();
    const double fixedTime = running.time->GetFixedTime();
    const int32_t frames = running.time->GetFrameCount();
    const double unscaled = running.time->GetDynamicTime().m_UnscaledTime;
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(running.Frame(0.1), 0) << "no fixed step is due while time stands";
    // Compared exactly, because a frozen clock must not move even by a rounding error. The
    // unscaled clock meanwhile gains 5 * 0.1 = 0.5.
    EXPECT_EQ(running.time->GetFrameTime(), frameTime);
    EXPECT_EQ(running.time->GetFixedTime(), fixedTime);
    EXPECT_EQ(running.time->GetFrameCount(), frames + 5);
    EXPECT_NEAR(running.time->GetDynamicTime().m_UnscaledTime - unscaled, 0.5, 1e-9);
    EXPECT_EQ(running.time->GetDeltaTime(), 0.0f);
    EXPECT_EQ(running.time->GetInvDeltaTime(), 1.0f) << "the inverse of a zero delta reads 1";
}

TEST(TimeManager, RunsTheFixedStepsThatFitIntoEachFrame)
{
    // Set up by hand because RunningClock would already have used up the first fixed step, which
    // this test needs to see.
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    time->Update(); // the reset frame: time stays at 0
    int steps = 0;
    while (time->StepFixedTime())
        ++steps;
    EXPECT_EQ(steps, 1) << "the first fixed step after a reset runs at time 0";
    EXPECT_EQ(time->GetFixedTime(), 0.0);

    // No fixed steps are taken after this update, so its 0.02 is still owed in the first loop
    // frame: the frame time becomes 0.12 and about six steps fit. Later frames of 0.1 fit about
    // five, give or take one for rounding.
    time->Update(); // nominal 0.02
    int total = 0;
    for (int frame = 0; frame < 50; ++frame)
    {
        clock.Advance(0.1);
        time->Update();
        int frameSteps = 0;
        while (time->StepFixedTime())
        {
            ++frameSteps;
            EXPECT_TRUE(time->IsInFixedTimeStep());
            EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f) << "inside a fixed step the delta is the fixed timestep";
            EXPECT_LE(time->GetFixedTime(), time->GetFrameTime());
        }
        // The call that returns false ends stepping and makes the frame's values active again.
        // Stopping the loop earlier would leave the fixed-step values in place.
        EXPECT_FALSE(time->IsInFixedTimeStep());
        EXPECT_NEAR(time->GetDeltaTime(), 0.1f, 1e-5f) << "after the fixed steps the frame's values return";
        EXPECT_GE(frameSteps, 4);
        EXPECT_LE(frameSteps, 6);
        total += frameSteps;
        EXPECT_FALSE(time->IsFixedStepPending());
        EXPECT_LT(time->GetFrameTime() - time->GetFixedTime(), 0.02 + 1e-9) << "fixed time trails by under one step";
    }
    // The frame time ends near 0.02 + 50 * 0.1 = 5.02, which holds about 251 steps of 0.02. The
    // step at time 0 was counted separately and isn't part of the total.
    EXPECT_NEAR(total, static_cast<int>(time->GetFrameTime() / 0.02f), 1) << "every step that fits, and no more";
}

TEST(TimeManager, CapsTheFixedStepsOfAHitchAtTheMaximumStep)
{
    TimeManagerTestsLocal::RunningClock running;
    // One third of a second holds 16.67 steps, so a frame takes 16 or 17 depending on the
    // remainder carried over. Repeating the hitch shows that this remainder doesn't build up.
    for (int frame = 0; frame < 3; ++frame)
    {
        const int steps = running.Frame(5.0);
        EXPECT_GE(steps, 16);
        EXPECT_LE(steps, 17) << "a one-third cap and a 0.02 step give at most 17 steps";
    }
}

TEST(TimeManager, BoundsTheFixedStepsOfAFrameWhenTheScaleIsHuge)
{
    struct Case
    {
        float scale, maximum;
    };
    const float largest = std::numeric_limits<float>::max();
    const Case cases[] = {
        {100.0f, 0.33333334f}, // finite work, but 1,667 steps a frame before the limit
        {1e30f, 0.33333334f},  // one step no longer moves a fixed time this large
        {largest, 0.33333334f},
        {largest, 10.0f}, // the product of step and scale overflows a float
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " maximum " << c.maximum);
        TimeManagerTestsLocal::RunningClock running;
        running.time->SetMaximumDeltaTime(c.maximum);
        running.time->SetTimeScale(c.scale);
        // The limit uses the unscaled maximum step, so the scale can't raise it: 0.33333334 allows
        // 16 + 1 = 17 steps, and 10 allows 500 + 1 = 501.
        const int limit = static_cast<int>(std::floor(c.maximum / 0.02f)) + 1;
        // A normal, a very long and a short frame run on the same manager, so a bad value left by
        // one frame would show up in the next.
        for (double real : {0.1, 5.0, 0.016})
        {
            SCOPED_TRACE(testing::Message() << "real " << real);
            EXPECT_LE(running.Frame(real), limit);
            EXPECT_TRUE(std::isfinite(running.time->GetFrameTime()));
            EXPECT_TRUE(std::isfinite(running.time->GetDeltaTime()));
            // Fixed time must not pass frame time, even where the times are so large that adding a
            // step no longer changes them.
            EXPECT_LE(running.time->GetFixedTime(), running.time->GetFrameTime());
            EXPECT_FALSE(running.time->IsInFixedTimeStep());
        }
    }
}

TEST(TimeManager, SkipsTheStepsPastTheLimitSoLaterFramesRunNormally)
{
    TimeManagerTestsLocal::RunningClock running;
    running.time->SetTimeScale(100.0f);
    // 0.1 s at scale 100 is 10 s of game time, or 500 steps of 0.02. After 17 steps the fixed time
    // jumps to within one step of the frame time.
    EXPECT_EQ(running.Frame(0.1), 17) << "10 s of game time due, 17 steps taken";
    EXPECT_LT(running.time->GetFrameTime() - running.time->GetFixedTime(), 0.02) << "the rest is skipped";
    EXPECT_FALSE(running.time->IsFixedStepPending());
    running.time->SetTimeScale(1.0f);
    // Back at scale 1, 0.1 s holds about five steps. Had the skipped steps been kept, this frame
    // would run into the limit of 17 again.
    const int steps = running.Frame(0.1);
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 6) << "no backlog carried into the next frame";
}

TEST(TimeManager, ReportsAPendingStepWithoutTakingIt)
{
    TimeManagerTestsLocal::RunningClock running;
    // The clock and Update are called directly because Frame would also take the steps. With 0.05
    // s added, at least two steps are due.
    running.clock.Advance(0.05);
    running.time->Update();
    const double fixedTime = running.time->GetFixedTime();
    EXPECT_TRUE(running.time->IsFixedStepPending());
    // Asked twice because a query that consumed a step, or moved the fixed time, would change what
    // the next call sees.
    EXPECT_TRUE(running.time->IsFixedStepPending());
    EXPECT_EQ(running.time->GetFixedTime(), fixedTime);
}

TEST(TimeManager, SmoothsTheDeltaFromTheFirstDeltaOnWhenFramesVary)
{
    TimeManagerTestsLocal::RunningClock running;
    // The pause frame cleared the weight: the next smoothed delta equals the delta.
    running.Frame(0.04);
    EXPECT_NEAR(running.time->GetSmoothDeltaTime(), 0.04f, 1e-6f);
    running.Frame(0.01);
    // weight 0.36, a = 0.2 / 0.36
    const float a = 0.2f / 0.36f;
    // With a = 0.5556 the result is 0.5556 * 0.01 + 0.4444 * 0.04 = 0.0233, between the old and
    // new deltas.
    EXPECT_NEAR(running.time->GetSmoothDeltaTime(), a * 0.01f + (1.0f - a) * 0.04f, 1e-6f);
    // After 100 equal frames the earlier 0.04 has faded below the tolerance, so the smoothed value
    // settles on the actual delta.
    for (int i = 0; i < 100; ++i)
        running.Frame(0.01);
    EXPECT_NEAR(running.time->GetSmoothDeltaTime(), 0.01f, 1e-6f);
}

TEST(TimeManager, RestartsTimeSinceSceneLoadWhenASceneLoadCompletes)
{
    TimeManagerTestsLocal::RunningClock running;
    running.Frame(0.5);
    // The frame before this gives the clock a non-zero time, so reading 0 here shows that the
    // scene time restarts from the current time.
    running.time->DidLoadScene();
    EXPECT_EQ(running.time->GetTimeSinceSceneLoad(), 0.0);
    // The 3 s frame stands for a slow load and must not count as time in the scene. The following
    // frames then add the nominal 0.02 and the measured 0.1, which makes 0.12.
    running.Frame(3.0); // the load frame keeps the time
    EXPECT_EQ(running.time->GetTimeSinceSceneLoad(), 0.0);
    running.Frame(1.0); // then the nominal step
    EXPECT_NEAR(running.time->GetTimeSinceSceneLoad(), 0.02, 1e-6);
    running.Frame(0.1);
    EXPECT_NEAR(running.time->GetTimeSinceSceneLoad(), 0.12, 1e-6);
}

TEST(TimeManager, TakesTheNominalStepOnTheFrameAfterAPause)
{
    TimeManagerTestsLocal::RunningClock running;
    running.time->SetTimeScale(0.5f);
    running.time->SetFirstFrameAfterPause();
    const double before = running.time->GetFrameTime();
    // The 30 s spent paused are ignored. An ordinary long frame would be capped and add 0.333 *
    // 0.5 = 0.167, so the expected 0.01 shows that the pause flag took effect.
    running.Frame(30.0);
    EXPECT_NEAR(running.time->GetFrameTime() - before, 0.01, 1e-7) << "0.02 times the scale";
}

TEST(TimeManager, RefusesNegativeNaNAndInfiniteTimeScalesWhenSet)
{
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    struct Case
    {
        float scale;
        bool accepted;
        const char* error;
    };
    const char* const negative = "Time.timeScale is out of range. The value cannot be less than 0.0";
    const char* const infinite = "Time.timeScale is out of range. The value must be finite";
    // NaN is refused with the "less than 0" message, and negative infinity gets it too; the
    // "finite" message is left for positive infinity. -0.0 compares equal to 0 and is accepted,
    // while the smallest normal negative float is refused, so there is no tolerance around zero.
    const Case cases[] = {{-0.5f, false, negative},
                          {-std::numeric_limits<float>::min(), false, negative},
                          {std::numeric_limits<float>::quiet_NaN(), false, negative},
                          {-std::numeric_limits<float>::infinity(), false, negative},
                          {std::numeric_limits<float>::infinity(), false, infinite},
                          {0.0f, true, nullptr},
                          {-0.0f, true, nullptr},
                          {0.25f, true, nullptr},
                          {100.0f, true, nullptr},
                          {std::numeric_limits<float>::max(), true, nullptr}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale);
        // 3 isn't used by the cases, so finding it afterwards proves the old scale was kept. It is
        // set before the capture starts, so the log holds just what the tested call wrote.
        time->SetTimeScale(3.0f);
        LogCapture capture;
        time->SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(time->GetTimeScale(), c.scale);
            EXPECT_TRUE(capture.GetEntries().empty());
        }
        else
        {
            EXPECT_EQ(time->GetTimeScale(), 3.0f) << "the old scale is kept";
            const dynamic_array<CapturedLogEntry> entries = capture.GetEntries();
            // Asserted first because the lines below index the first entry.
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_STREQ(entries[0].message.c_str(), c.error);
            EXPECT_STREQ(entries[0].file.c_str(), "Runtime/Input/TimeManager");
            EXPECT_EQ(entries[0].type, LogType::Error);
        }
    }
    // A refused NaN or infinity leaves every later time finite.
    for (float refused : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(testing::Message() << "refused " << refused);
        time->SetTimeScale(1.0f);
        time->SetTimeScale(refused);
        for (int i = 0; i < 3; ++i)
        {
            clock.Advance(0.1);
            time->Update();
            int steps = 0;
            // The count is limited because a NaN or infinity that got through could keep a step
            // due forever.
            while (steps < TimeManagerTestsLocal::RunningClock::kRunawaySteps && time->StepFixedTime())
                ++steps;
        }
        EXPECT_TRUE(std::isfinite(time->GetCurTime()));
        EXPECT_TRUE(std::isfinite(time->GetFixedTime()));
    }
}

TEST(TimeManager, ClampsTheSettingsIntoTheirLimitsWhenCheckingConsistency)
{
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    struct Case
    {
        float fixed, maximum, particle;
        float expectedFixed, expectedMaximum, expectedParticle;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fixed step is clamped to 0.0001 through 10, and the two maximums are then raised to at
    // least that result. For 50, 0.333 and 0.03 the fixed step becomes 10, and both maximums
    // follow it to 10. NaN ends at the lower bound, so NaN in the first two gives 0.0001 for both.
    const Case cases[] = {
        {0.0f, 0.33333334f, 0.03f, 0.0001f, 0.33333334f, 0.03f},
        {0.00009f, 1.0f, 1.0f, 0.0001f, 1.0f, 1.0f},
        {0.0001f, 1.0f, 1.0f, 0.0001f, 1.0f, 1.0f},
        {50.0f, 0.33333334f, 0.03f, 10.0f, 10.0f, 10.0f},
        {0.02f, 0.01f, 0.03f, 0.02f, 0.02f, 0.03f},
        {0.02f, 0.5f, 0.001f, 0.02f, 0.5f, 0.02f},
        {nan, nan, 0.5f, 0.0001f, 0.0001f, 0.5f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.fixed << " " << c.maximum << " " << c.particle);
        time->SetFixedDeltaTime(c.fixed);
        time->SetMaximumDeltaTime(c.maximum);
        time->SetMaximumParticleDeltaTime(c.particle);
        time->CheckConsistency();
        EXPECT_EQ(time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(time->GetMaximumDeltaTime(), c.expectedMaximum);
        EXPECT_EQ(time->GetMaximumParticleDeltaTime(), c.expectedParticle);
    }
    // A loaded time scale gets no setter check: the consistency check refuses what the setter would.
    struct ScaleCase
    {
        float stored, expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Negative values, negative infinity included, become 0, which stops time. NaN and positive
    // infinity become 1, the normal speed.
    const ScaleCase scales[] = {{-2.0f, 0.0f}, {nan, 1.0f}, {inf, 1.0f}, {-inf, 0.0f}, {0.0f, 0.0f}, {3.0f, 3.0f}};
    for (const ScaleCase& c : scales)
    {
        SCOPED_TRACE(testing::Message() << "stored scale " << c.stored);
        ByteBuffer bytes(kMemTempAlloc);
        // SetTimeScale would refuse these values, so they are planted in the serialized bytes: the
        // object is written, its scale overwritten and the result read back. Two 4-byte floats
        // come first, which puts the scale at offset 8.
        WriteObject(*time, bytes);
        std::memcpy(bytes.data() + 8, &c.stored, sizeof(float)); // "m_TimeScale" is the third float
        ReadObject(*time, bytes);
        time->CheckConsistency();
        EXPECT_EQ(time->GetTimeScale(), c.expected);
    }
}

TEST(TimeManager, CallsTheResetCallbacksWhenTimeIsReset)
{
    // Static so that the lambda can count without a capture. It is set to 0 again below because a
    // static keeps its value if the test runs twice in one process.
    static int s_Calls = 0;
    s_Calls = 0;
    auto callback = [] { ++s_Calls; };
    // Registered before the manager exists; otherwise the reset during its creation would go
    // uncounted.
    GetGlobalCallbacks().afterTimeReset.Register(callback);
    {
        FakeEngineClock clock;
        ScopedManager<TimeManager> time(kTimeManagerSlot);
        EXPECT_EQ(s_Calls, 1) << "construction resets the time";
        clock.Advance(10.0);
        // These frames move the count and the times away from zero, so the zeros checked after the
        // reset mean something.
        time->Update();
        time->Update();
        time->ResetTime(false);
        EXPECT_EQ(s_Calls, 2);
        EXPECT_EQ(time->GetFrameCount(), 0);
        EXPECT_EQ(time->GetCurTime(), 0.0);
        EXPECT_EQ(time->GetDeltaTime(), 0.0f) << "without the nominal option the delta is 0";
        // Real time counts from the reset, not from the clock's own start: the clock reads 1010
        // here and the result is 0. At 1011.5 it reads 1.5 without an Update in between.
        EXPECT_EQ(time->GetRealtimeSinceStartup(), 0.0);
        clock.Advance(1.5);
        EXPECT_DOUBLE_EQ(time->GetRealtimeSinceStartup(), 1.5);
    }
    // The callback list is global and outlives the test, so the callback has to come off or later
    // resets would still call it.
    GetGlobalCallbacks().afterTimeReset.Unregister(callback);
}

TEST(TimeManager, GivesTheCollectorTheFrameSpareTimeOnlyAfterAFullHistory)
{
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    for (int frame = 0; frame < TimeManager::kFrameStartHistorySize; ++frame)
    {
        time->OnFrameEvent(TimeManager::kFrameStart);
        // Unwritten entries read 0, so an interval into one is negative until 99 starts are known.
        if (frame < TimeManager::kFrameStartHistorySize - 2)
        {
            EXPECT_EQ(time->GetFrameSpareTimeNanoseconds(), 0) << "frame " << frame << ": the ring is not full";
        }
        time->Update();
        // Frame lengths alternate between 20 and 16 ms, so the shortest interval differs from both
        // the average and the longer one. The expected value below holds only if the shortest is
        // used.
        clock.Advance(frame % 2 == 0 ? 0.020 : 0.016);
    }
    time->OnFrameEvent(TimeManager::kFrameStart);
    clock.Advance(0.005);
    // Shortest interval 16 ms, 5 ms used, 1 ms kept back.
    EXPECT_NEAR(static_cast<double>(time->GetFrameSpareTimeNanoseconds()), 10e6, 1e3);
    // Now 105 ms of the frame are used. 16 - 105 - 1 is negative, so the result is the minimum of
    // 1 ms, never a negative time.
    clock.Advance(0.1);
    EXPECT_NEAR(static_cast<double>(time->GetFrameSpareTimeNanoseconds()), 1e6, 1e3)
        << "an overlong frame still gives the least slice";
    time->OnFrameEvent(TimeManager::kFrameEnd); // the runtime has no incremental collector: nothing runs
    time->OnFrameEvent(4);                      // other events do nothing
}

TEST(TimeManager, RoundTripsItsFourSettingsThroughEitherReader)
{
    FakeEngineClock clock;
    ScopedManager<TimeManager> time(kTimeManagerSlot);
    // The four values differ from one another, so a reader that swapped two fields would be caught
    // below.
    time->SetFixedDeltaTime(0.01f);
    time->SetMaximumDeltaTime(0.25f);
    time->SetTimeScale(0.75f);
    time->SetMaximumParticleDeltaTime(0.05f);
    ByteBuffer bytes(kMemTempAlloc);
    WriteObject(*time, bytes);
    // Four floats of 4 bytes each, with no header or padding. A new field or a changed type would
    // alter this size.
    EXPECT_EQ(bytes.size(), 16u);
    TypeTree tree;
    GenerateObjectTree(*time, tree);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Type(), "TimeManager");
    // These names and their order are the stored format. Renaming or reordering a field changes
    // what existing data is matched against.
    const char* const names[] = {"Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
                                 "Maximum Particle Timestep"};
    TypeTreeIterator field = root.Children();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull());
        EXPECT_STREQ(field.Name(), name);
        EXPECT_STREQ(field.Type(), "float");
        EXPECT_EQ(field.GetNode().m_ByteSize, 4);
        field = field.Next();
    }
    EXPECT_TRUE(field.IsNull());

    for (bool safe : {false, true})
    {
        SCOPED_TRACE(safe ? "SafeBinaryRead" : "StreamedBinaryRead");
        // The original still occupies the time manager's slot, so the copy borrows another one. It
        // is created anew for each reader, so the second can't pass on values the first one
        // loaded.
        ScopedManager<TimeManager> copy(kDelayedCallManagerSlot);
        // The default scale is checked first, so the 0.75 found after reading must have come from
        // the bytes.
        EXPECT_EQ(copy->GetTimeScale(), 1.0f);
        safe ? SafeReadObject(*copy, tree, bytes) : ReadObject(*copy, bytes);
        EXPECT_EQ(copy->GetFixedDeltaTime(), 0.01f);
        EXPECT_EQ(copy->GetMaximumDeltaTime(), 0.25f);
        EXPECT_EQ(copy->GetTimeScale(), 0.75f);
        EXPECT_EQ(copy->GetMaximumParticleDeltaTime(), 0.05f);
        // The inverse and smoothed deltas aren't among the 16 stored bytes, so waking the object
        // has to derive them from the loaded step: 1 / 0.01 = 100. Without this call they would
        // not follow the new fixed step.
        copy->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
        EXPECT_EQ(copy->GetFixedTimeHolder().m_InvDeltaTime, 100.0f);
        EXPECT_EQ(copy->GetFixedTimeHolder().m_SmoothDeltaTime, 0.01f);
    }
}

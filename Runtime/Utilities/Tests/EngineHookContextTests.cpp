/*
 * Checks that the engine clock and the target frame rate call back with the context stored beside
 * the function pointer, so that two objects sharing one callback never mix. A Display stands
 * behind each hook: Read hands its seconds to the clock, and Hear keeps the rates it is told. The
 * hooks outlive a test, so the first test puts the earlier clock source back and the second
 * restores the frame rate.
 */
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace EngineHookContextTestsLocal
{
// One object behind each registration: a hook must call back with its own context.
struct Display
{
    double seconds = 0.0;
    std::vector<int32_t> rates;

    static double Read(void* context) { return static_cast<Display*>(context)->seconds; }
    static void Hear(void* context, int32_t rate) { static_cast<Display*>(context)->rates.push_back(rate); }
};

TEST(EngineClockSource, EachInstalledSourceReadsItsOwnContextAndTheOldOneComesBack)
{
    Display first{5.0, {}};
    Display second{42.5, {}};
    const EngineClockSource firstSource{&Display::Read, &first};
    const EngineClockSource secondSource{&Display::Read, &second};
    const EngineClockSource* original = SetEngineClockSource(&firstSource);
    EXPECT_EQ(GetTimeSinceStartup(), 5.0);
    // The setter returns the source it replaces, which is what lets a caller install its own for a
    // while and then put the earlier one back.
    EXPECT_EQ(SetEngineClockSource(&secondSource), &firstSource);
    EXPECT_EQ(GetTimeSinceStartup(), 42.5);
    second.seconds = 43.0;
    EXPECT_EQ(GetTimeSinceStartup(), 43.0);
    EXPECT_EQ(SetEngineClockSource(&firstSource), &secondSource);
    EXPECT_EQ(GetTimeSinceStartup(), 5.0);
    SetEngineClockSource(original);
}

TEST(TargetFrameRateListener, RatesReachOnlyTheInstalledListenersContext)
{
    const int32_t saved = GetTargetFrameRate();
    Display first;
    Display second;
    const TargetFrameRateListener firstListener{&Display::Hear, &first};
    const TargetFrameRateListener secondListener{&Display::Hear, &second};
    SetTargetFrameRateListener(&firstListener);
    SetTargetFrameRate(45);
    SetTargetFrameRateListener(&secondListener);
    SetTargetFrameRate(20);
    // Removing a listener that is no longer installed leaves the installed one.
    RemoveTargetFrameRateListener(&firstListener);
    SetTargetFrameRate(60);
    RemoveTargetFrameRateListener(&secondListener);
    // No listener is installed by now, so 10 must reach neither vector.
    SetTargetFrameRate(10);
    EXPECT_EQ(first.rates, (std::vector<int32_t>{45}));
    EXPECT_EQ(second.rates, (std::vector<int32_t>{20, 60}));
    SetTargetFrameRate(saved);
}
} // namespace EngineHookContextTestsLocal

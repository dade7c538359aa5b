// The analytics clock under an engine clock and a wall clock the test sets: anchored on the first
// reading, then moved by engine time only, whatever the wall clock does; an engine clock behind the
// anchor reads as the anchor.
#include "Modules/QuarnAnalytics/AnalyticsClock.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

#include <gtest/gtest.h>

namespace AnalyticsClockTests
{
namespace
{
double s_EngineSeconds = 10.0;
uint64_t s_WallMs = 1700000000000;

TEST(AnalyticsClock, IsAnchoredOnceThenFollowsTheEngineClockOnly)
{
    EngineClockSource clock;
    clock.read = [](void*) { return s_EngineSeconds; };
    const EngineClockSource* previous = SetEngineClockSource(&clock);
    SetAnalyticsWallClock([] { return s_WallMs; });

    EXPECT_EQ(GetAnalyticsClockMilliseconds(), 1700000000000u);
    s_WallMs = 1600000000000; // the device's time set back
    s_EngineSeconds = 12.5;
    EXPECT_EQ(GetAnalyticsClockMilliseconds(), 1700000002500u);
    s_EngineSeconds = 4.0; // a replaced engine clock behind the anchor
    EXPECT_EQ(GetAnalyticsClockMilliseconds(), 1700000000000u);

    SetAnalyticsWallClock(nullptr);
    SetEngineClockSource(previous);
}
} // namespace
} // namespace AnalyticsClockTests

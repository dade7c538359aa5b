// The analytics service's state requests, every current and requested state against the transition
// table with the facts that change three of its rows, and the "appRunning" heartbeat under a clock
// the test steps: the default interval list, a pause that keeps the last heartbeat, an empty list.
#include "Modules/QuarnAnalytics/AnalyticsServiceState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnalyticsServiceStateTests
{
namespace
{
using State = AnalyticsServiceState;
constexpr int kRefused = -1;

int Resolve(int current, int requested, const AnalyticsTransitionFacts& facts = {})
{
    const std::optional<State> result =
        ResolveAnalyticsTransition(static_cast<State>(current), static_cast<State>(requested), facts);
    return result ? static_cast<int>(*result) : kRefused;
}

const std::vector<int32_t> kDefaultIntervals = {60, 120, 120, 300, 600, 900};

// The whole seconds at which "appRunning" goes out when the clock steps by one second from `from`
// up to `to`.
std::vector<uint32_t> HeartbeatsBetween(AnalyticsHeartbeat& heartbeat, double from, double to)
{
    std::vector<uint32_t> sent;
    for (double now = from; now <= to; now += 1.0)
        if (heartbeat.Step(now))
            sent.push_back(static_cast<uint32_t>(now));
    return sent;
}

TEST(AnalyticsServiceState, EveryRequestResolvesAsTheTransitionTableSays)
{
    // expected[current][requested] with the default facts (enabled by the configuration, nothing
    // applied, same session).
    const int expected[6][6] = {
        {kRefused, 1, kRefused, kRefused, kRefused, kRefused}, // 0: only initialising
        {0, kRefused, 2, 2, kRefused, 5},                      // 1: running goes through configuring
        {0, 1, kRefused, 3, 4, 5},                             // 2
        {0, 1, 2, kRefused, 4, 5},                             // 3: anything else as requested
        {0, 1, 2, 2, kRefused, 5},                             // 4: without an applied configuration
        {kRefused, 1, kRefused, kRefused, kRefused, kRefused}, // 5: like 0
    };
    for (int current = 0; current < 6; ++current)
        for (int requested = 0; requested < 6; ++requested)
            EXPECT_EQ(Resolve(current, requested), expected[current][requested])
                << "from " << current << " to " << requested;
}

TEST(AnalyticsServiceState, TheFactsDecideWhereRunningLeadsFromConfiguringAndPaused)
{
    struct Case
    {
        const char* what;
        int current;
        AnalyticsTransitionFacts facts;
        int expected;
    };
    const Case cases[] = {
        {"configured and disabled: paused", 2, {false, true, false}, 4},
        {"configured and enabled: running", 2, {true, true, true}, 3},
        {"resumed in the same session with the configuration applied", 4, {true, true, false}, 3},
        {"resumed in a new session", 4, {true, true, true}, 2},
        {"resumed before any configuration was applied", 4, {true, false, false}, 2},
        {"initialised: the configuration comes first whatever the facts", 1, {true, true, false}, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resolve(c.current, 3, c.facts), c.expected) << c.what;
}

TEST(AnalyticsHeartbeat, FollowsTheDefaultIntervalsThenRepeatsTheLast)
{
    AnalyticsHeartbeat heartbeat;
    heartbeat.SetIntervals(kDefaultIntervals);
    const double start = 5.0; // the first update step arms it
    const std::vector<uint32_t> sent = HeartbeatsBetween(heartbeat, start, start + 3600.0 + 900.0);
    std::vector<uint32_t> expected;
    for (uint32_t after : {60u, 180u, 300u, 600u, 1200u, 2100u, 3000u, 3900u})
        expected.push_back(static_cast<uint32_t>(start) + after);
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(heartbeat.GetInterval(), 900);
}

TEST(AnalyticsHeartbeat, APauseKeepsTheLastHeartbeatSoALateResumeSendsAtOnce)
{
    AnalyticsHeartbeat heartbeat;
    heartbeat.SetIntervals(kDefaultIntervals);
    EXPECT_FALSE(heartbeat.Step(10.0));
    EXPECT_TRUE(heartbeat.Step(70.0));
    EXPECT_EQ(heartbeat.GetLastHeartbeatSeconds(), 70u);
    // Paused from 80 s to 500 s: no steps run, nothing is forgotten.
    EXPECT_TRUE(heartbeat.Step(500.0));
    EXPECT_EQ(heartbeat.GetLastHeartbeatSeconds(), 500u);
    EXPECT_FALSE(heartbeat.Step(619.0));
    EXPECT_TRUE(heartbeat.Step(620.5));
    EXPECT_EQ(heartbeat.GetLastHeartbeatSeconds(), 620u);
}

TEST(AnalyticsHeartbeat, WithoutIntervalsItBeatsHourly)
{
    AnalyticsHeartbeat heartbeat;
    heartbeat.SetIntervals({});
    EXPECT_EQ(HeartbeatsBetween(heartbeat, 2.0, 2.0 + 2 * 3600.0), (std::vector<uint32_t>{3602u, 7202u}));
}
} // namespace
} // namespace AnalyticsServiceStateTests

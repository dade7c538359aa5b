// XR statistics through the plug-in table: indices issued and refused, values collected in their
// frame at the frame-complete hook, the reset-every-frame flag, the teardown of the last handle; and
// the trace's prefix and cut.
#include "Modules/XR/PreInit/XRPlayerLoopCallbacks.h"
#include "Modules/XR/Stats/XRStatsInterface.h"
#include "Modules/XR/Tracing/XRTrace.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace XRStatsTests
{
// Each test starts from no statistics object and leaves none.
struct StatsFixture : testing::Test
{
    const XRStatsInterface& stats = GetXRStatsInterface();
    StatsFixture() { TeardownXRStats(); }
    ~StatsFixture() override { TeardownXRStats(); }

    // One player frame as the XR lists see it.
    static void Frame()
    {
        RaiseXREarlyUpdate();
        RaiseXRFrameStarted();
        RaiseXRFrameComplete();
    }
    static float Value(uint32_t index) { return GetXRStats().GetValues().Get(index); }
};

TEST_F(StatsFixture, IssuesIndicesFromZeroOncePerNameAndHandle)
{
    EXPECT_EQ(stats.SetStatFloat(0, 1.0f), 2); // before any stat
    EXPECT_EQ(stats.RegisterStatsForSubsystem(1), 0);
    EXPECT_EQ(stats.RegisterStatsForSubsystem(2), 0);
    EXPECT_EQ(stats.RegisterStatDefinition(1, "fps", 0), 0u);
    EXPECT_EQ(stats.RegisterStatDefinition(1, "fps", 0), 0u);
    EXPECT_EQ(stats.RegisterStatDefinition(2, "fps", 0), 1u);
    EXPECT_EQ(stats.RegisterStatDefinition(1, std::string(127, 's').c_str(), 0), 2u);
    LogCapture log;
    EXPECT_EQ(stats.RegisterStatDefinition(1, std::string(128, 's').c_str(), 0), kXRInvalidStatIndex);
    EXPECT_TRUE(log.HasEntryContaining("XRStats::RegisterStatDefinition Failed. The name was invalid."));
    EXPECT_EQ(stats.RegisterStatDefinition(1, nullptr, 0), kXRInvalidStatIndex);
    log.Clear();
    EXPECT_EQ(stats.RegisterStatDefinition(9, "fps", 0), kXRInvalidStatIndex);
    EXPECT_TRUE(log.HasEntryContaining("XRStats::RegisterStatDefinition failed. Subsystem handle was invalid"));
    EXPECT_EQ(log.GetEntries()[0].mode, kModeWarningNoStackTrace);
    EXPECT_EQ(stats.SetStatFloat(2, 1.0f), 0);
    EXPECT_EQ(stats.SetStatFloat(3, 1.0f), 2);
    EXPECT_EQ(stats.SetStatFloat(kXRInvalidStatIndex, 1.0f), 2);
}

TEST_F(StatsFixture, UnregisteringTheLastHandleTearsDownAndCountsFromZeroAgain)
{
    stats.RegisterStatsForSubsystem(1);
    stats.RegisterStatsForSubsystem(2);
    EXPECT_EQ(stats.RegisterStatDefinition(1, "a", 0), 0u);
    EXPECT_EQ(stats.RegisterStatDefinition(2, "b", 0), 1u);
    EXPECT_EQ(stats.UnregisterStatsForSubsystem(3), 2);
    EXPECT_EQ(stats.UnregisterStatsForSubsystem(1), 0);
    ASSERT_NE(GetXRStatsIfCreated(), nullptr); // one handle left
    EXPECT_EQ(stats.UnregisterStatsForSubsystem(2), 0);
    EXPECT_EQ(GetXRStatsIfCreated(), nullptr);
    EXPECT_EQ(GetXRStatsHighestIndex(), -1);
    stats.RegisterStatsForSubsystem(3);
    EXPECT_EQ(stats.RegisterStatDefinition(3, "b", 0), 0u);
}

TEST_F(StatsFixture, CollectsEachValueInTheFrameItWasSetIn)
{
    stats.RegisterStatsForSubsystem(1);
    const uint32_t kept = stats.RegisterStatDefinition(1, "kept", 0);
    const uint32_t reset = stats.RegisterStatDefinition(1, "reset", XRStats::kResetEveryFrameFlag);
    // Set in frame 0 before the bookkeeping's first early update: collected at the first drain.
    EXPECT_EQ(stats.SetStatFloat(kept, 3.0f), 0);
    EXPECT_EQ(stats.SetStatFloat(reset, 4.0f), 0);
    RaiseXRFrameComplete();
    EXPECT_EQ(Value(kept), 3.0f);
    EXPECT_EQ(Value(reset), 4.0f);
    // A value of a later frame waits until the collector reaches that frame.
    stats.IncrementStatFrame();
    stats.IncrementStatFrame();
    EXPECT_EQ(GetXRStatsThreadFrame(), 2u);
    stats.SetStatFloat(kept, 5.0f);
    RaiseXRFrameComplete(); // the collector's frame 1
    EXPECT_EQ(Value(kept), 3.0f);
    EXPECT_EQ(Value(reset), 0.0f); // not set in frame 1
    RaiseXRFrameComplete(); // frame 2
    EXPECT_EQ(Value(kept), 5.0f);
    EXPECT_EQ(GetXRStats().GetFrameCounter(), 3u);
}

TEST_F(StatsFixture, TheFrameHooksCountTheMainThreadsFramesOnce)
{
    stats.RegisterStatsForSubsystem(1);
    const uint32_t index = stats.RegisterStatDefinition(1, "frame", XRStats::kResetEveryFrameFlag);
    // Values set during a frame's update are that frame's, one behind the collector's drain.
    for (int frame = 1; frame <= 4; ++frame)
    {
        RaiseXREarlyUpdate();
        EXPECT_EQ(GetXRStatsThreadFrame(), uint32_t(frame));
        stats.SetStatFloat(index, float(frame));
        RaiseXRFrameStarted();
        RaiseXRFrameComplete();
        EXPECT_EQ(Value(index), float(frame - 1)) << "frame " << frame;
    }
}

TEST_F(StatsFixture, ReportsAFullQueueAndDropsNothingElse)
{
    stats.RegisterStatsForSubsystem(1);
    const uint32_t index = stats.RegisterStatDefinition(1, "busy", 0);
    const uint32_t capacity = XRStats::kQueueBytes / MultiWriterSingleReaderAtomicCircularBuffer::RecordSize(12);
    uint32_t queued = 0;
    while (stats.SetStatFloat(index, float(queued)) == 0)
        ++queued;
    EXPECT_EQ(queued, capacity - 1); // the ring is never completely full
    LogCapture log;
    EXPECT_EQ(stats.SetStatFloat(index, 1.0f), 1);
    EXPECT_TRUE(log.HasEntryContaining("XRStats::SetStatFloat failed. Stats queue full! Stats for this frame will be lost."));
    RaiseXRFrameComplete();
    EXPECT_EQ(Value(index), float(queued - 1)); // the last one set wins
    EXPECT_EQ(stats.SetStatFloat(index, 1.0f), 0);
}

TEST(XRTrace, PrintsTheFirst1023CharactersAfterThePrefix)
{
    const std::string message(2000, 'm');
    LogCapture log;
    GetXRTraceInterface().Trace(static_cast<int32_t>(LogType::Warning), "%s", message.c_str());
    GetXRTraceInterface().Trace(static_cast<int32_t>(LogType::Log), "n=%d", 5);
    EXPECT_STREQ(log.GetConsoleText().c_str(), ("[XR] " + message.substr(0, 1023) + "[XR] n=5").c_str());
    ASSERT_EQ(log.GetConsoleTypes().size(), 2u);
    EXPECT_EQ(log.GetConsoleTypes()[0], LogType::Warning);
    EXPECT_EQ(GetPluginInterfaceRegistry()->FindInterface(kXRTraceInterfaceGUID), &GetXRTraceInterface());
}
} // namespace XRStatsTests

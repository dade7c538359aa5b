// The headless frame driver: the rate rules, stepped and real-time pacing, pause and resign, the
// input pump rule, re-entry; and the player's rendering-API choice.
#include "Classes/FrameDriver/FrameDriver.h"

#include "Classes/FrameDriver/PlayerRenderingAPI.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/GLES/GLESContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace FrameDriverTestsCpp
{
// The hooks capture nothing, so whatever they count or read lives in these globals. SetUp resets
// every one of them, which keeps the tests independent of their order.
int32_t g_TargetFrameRate = -1;
int32_t g_Frames = 0;
int32_t g_ShellEvents = 0;
int32_t g_Pumps = 0;
bool g_Paused = false;
double g_FakeNow = 0.0;
double g_FrameCost = 0.0;
std::vector<double> g_FrameStarts;

int32_t TargetFrameRate()
{
    return g_TargetFrameRate;
}

void CountFrame()
{
    ++g_Frames;
}

double FakeNow()
{
    return g_FakeNow;
}

// Never moves the clock back: a deadline already passed returns at once, as a real sleep would.
// Without the test, a frame that overran its period would rewind time.
void FakeSleepUntil(double seconds)
{
    if (seconds > g_FakeNow)
        g_FakeNow = seconds;
}

// A frame that costs g_FrameCost seconds of the fake clock.
void TimedFrame()
{
    // The start is noted before the cost is added, so the difference between two entries is the
    // full tick spacing: the frame's cost plus any wait after it.
    g_FrameStarts.push_back(g_FakeNow);
    g_FakeNow += g_FrameCost;
}

// Prepares a full set of counting hooks. Tests change m_Hooks before they construct a driver from
// it.
class FrameDriverTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_TargetFrameRate = -1;
        g_Frames = g_ShellEvents = g_Pumps = 0;
        g_Paused = false;
        g_FakeNow = 100.0;
        g_FrameCost = 0.0;
        g_FrameStarts.clear();
        m_Hooks.playerFrame = CountFrame;
        m_Hooks.applicationTargetFrameRate = TargetFrameRate;
        m_Hooks.deliverShellEvents = [] { ++g_ShellEvents; };
        m_Hooks.isPlayerPaused = [] { return g_Paused; };
        m_Hooks.processTouchEvents = [] { ++g_Pumps; };
    }
    FrameDriverHooks m_Hooks;
};

bool CreateNoMetal()
{
    return false;
}

// Makes a real context for version 2 and refuses every other version, so the expected choice does
// not depend on whether the machine offers OpenGL ES 3.
GLESContext* CreateOnlyGLES2(int version)
{
    return version == 2 ? GLESContext::Create(version) : nullptr;
}
} // namespace FrameDriverTestsCpp

using namespace FrameDriverTestsCpp;

TEST_F(FrameDriverTest, RequestedRateFallsBackToTargetOrThirtyAndIsClampedToTheScreen)
{
    struct Case
    {
        int32_t requested;
        int32_t applicationTarget;
        int32_t expected;
    };
    // A positive request wins over the application's target (24 against 90 gives 24). Otherwise a
    // positive target is used, and 30 when there is none. The screen's 60 caps the result last, so
    // a request of 0 with a target of 120 gives 60.
    const Case cases[] = {{0, -1, 30},  {-5, 0, 30}, {0, 1, 1},    {-1, 45, 45}, {0, 120, 60},
                          {120, -1, 60}, {61, -1, 60}, {60, -1, 60}, {59, -1, 59}, {24, 90, 24}};
    FrameDriver driver(FrameDriverMode::RealTime, m_Hooks);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "requested=" << c.requested << " target=" << c.applicationTarget);
        g_TargetFrameRate = c.applicationTarget;
        driver.CallbackFramerateChange(c.requested);
        EXPECT_EQ(driver.GetFramesPerSecond(), c.expected);
    }
}

TEST_F(FrameDriverTest, FollowsTheEnginesTargetFrameRateAtOnceWhileConnected)
{
    // The engine's target rate is shared by the whole process, so it is saved here and put back at
    // the end for the tests that follow.
    const int32_t saved = GetTargetFrameRate();
    m_Hooks.applicationTargetFrameRate = GetEngineTargetFrameRate;
    SetTargetFrameRate(-1);
    FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
    driver.ConnectTargetFrameRate();
    const struct
    {
        int32_t target;
        int32_t framesPerSecond;
    } cases[] = {{45, 45}, {0, 30}, {120, 60}, {-7, 30}, {1, 1}, {60, 60}};
    // The rate is read straight after each set, without a tick between, so the change has to
    // arrive through the connection and not through the next frame.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        SetTargetFrameRate(c.target);
        EXPECT_EQ(driver.GetFramesPerSecond(), c.framesPerSecond);
    }
    // The stepped clock moves by the new period from the next tick on.
    SetTargetFrameRate(20);
    const double before = driver.GetSteppedClock();
    // Two frames at 20 per second move the clock by 0.1 seconds.
    driver.Run(2);
    EXPECT_NEAR(driver.GetSteppedClock() - before, 2.0 / 20.0, 1e-9);
    EXPECT_EQ(GetTimeSinceStartup(), driver.GetSteppedClock());
    driver.DisconnectTargetFrameRate();
    SetTargetFrameRate(50);
    EXPECT_EQ(driver.GetFramesPerSecond(), 20) << "a disconnected driver keeps its rate";
    SetTargetFrameRate(saved);
}

// The drivers share two process-wide things, the target rate connection and the engine clock
// source. The test checks who holds each while both drivers live and after the newer one is gone.
TEST_F(FrameDriverTest, TwoDriversEachKeepTheirOwnClockAndTheRateReachesTheConnectedOne)
{
    const int32_t saved = GetTargetFrameRate();
    SetTargetFrameRate(-1);
    FrameDriver outer(FrameDriverMode::Stepped, m_Hooks);
    outer.CallbackFramerateChange(30);
    outer.ConnectTargetFrameRate();
    {
        // The inner block destroys this driver while the outer one still lives, so what its
        // destruction hands back can be checked afterwards.
        FrameDriver inner(FrameDriverMode::Stepped, m_Hooks);
        inner.CallbackFramerateChange(20);
        inner.ConnectTargetFrameRate();
        SetTargetFrameRate(50);
        EXPECT_EQ(inner.GetFramesPerSecond(), 50);
        EXPECT_EQ(outer.GetFramesPerSecond(), 30) << "only the last connected driver hears the rate";
        // The engine clock is the inner driver's while it lives; the outer one's stands still.
        const double outerBefore = outer.GetSteppedClock();
        // Both clocks are noted before the run: five frames at 50 per second must move the inner
        // one by 0.1 seconds and the outer one not at all, to the bit.
        const double innerBefore = inner.GetSteppedClock();
        inner.Run(5);
        EXPECT_NEAR(inner.GetSteppedClock() - innerBefore, 5.0 / 50.0, 1e-9);
        EXPECT_EQ(GetTimeSinceStartup(), inner.GetSteppedClock());
        EXPECT_EQ(outer.GetSteppedClock(), outerBefore);
        // Disconnecting a driver that was replaced leaves the replacement connected.
        outer.DisconnectTargetFrameRate();
        SetTargetFrameRate(40);
        EXPECT_EQ(inner.GetFramesPerSecond(), 40);
        EXPECT_EQ(outer.GetFramesPerSecond(), 30);
    }
    // The inner driver gave the engine clock back to the outer one and disconnected itself.
    EXPECT_EQ(GetTimeSinceStartup(), outer.GetSteppedClock());
    // Nobody is connected now: the inner driver is gone and the outer one was replaced before. The
    // outer rate therefore stays at 30 instead of following to 60.
    SetTargetFrameRate(60);
    EXPECT_EQ(outer.GetFramesPerSecond(), 30);
    SetTargetFrameRate(saved);
}

TEST_F(FrameDriverTest, InputPumpsBetweenFramesOnlyAtScreenMaximumWithSeveralProcessors)
{
    struct Case
    {
        int32_t rate;
        int32_t processors;
        bool pumps;
    };
    // The two failing conditions are tried apart: 60 with one processor lacks the processors, and
    // 59 with eight misses the screen's maximum by one. Two processors are already enough.
    const Case cases[] = {{60, 8, true}, {60, 2, true}, {60, 1, false}, {59, 8, false}, {30, 8, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate=" << c.rate << " processors=" << c.processors);
        FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
        driver.SetProcessorCount(c.processors);
        driver.CallbackFramerateChange(c.rate);
        EXPECT_EQ(driver.ProcessesTouchesBetweenFrames(), c.pumps);
        g_Pumps = 0;
        driver.Run(3);
        // One pump for each of the three ticks, or none at all.
        EXPECT_EQ(g_Pumps, c.pumps ? 3 : 0);
    }
}

TEST_F(FrameDriverTest, SteppedModeRunsExactlyNFramesAndAdvancesTheEngineClockOnePeriodEach)
{
    struct Case
    {
        int32_t rate;
        int64_t ticks;
    };
    // Zero ticks must run nothing and return 0, unlike a negative count, which leaves the run
    // open. 250 ticks at 60 let rounding add up, so the clock is compared with a tolerance.
    const Case cases[] = {{30, 0}, {30, 1}, {60, 250}, {24, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "rate=" << c.rate << " ticks=" << c.ticks);
        g_Frames = 0;
        FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
        driver.CallbackFramerateChange(c.rate);
        const double start = GetTimeSinceStartup();
        EXPECT_EQ(driver.Run(c.ticks), c.ticks);
        EXPECT_EQ(g_Frames, c.ticks);
        EXPECT_EQ(driver.GetFrameCount(), c.ticks);
        EXPECT_NEAR(GetTimeSinceStartup() - start, static_cast<double>(c.ticks) / c.rate, 1e-9);
    }
    // The clock source the driver replaced is back once it is gone.
    EXPECT_EQ(SetEngineClockSource(nullptr), nullptr);
}

// A float has 24 significant bits and a double 53, so the widened step leaves room to add it
// thousands of times without rounding.
double FixedStep()
{
    return static_cast<double>(0.02f);
}

double NoPeriod()
{
    return 0.0;
}

TEST_F(FrameDriverTest, SteppedFramesAdvanceByTheGivenPeriodExactlyFromAWholeSecond)
{
    // The fixed step as a float (0.0199999995...): from a whole second every sum of it is exact, so the
    // clock after n frames is the start plus n steps to the bit, as a time manager's fixed clock counts.
    m_Hooks.steppedFramePeriod = FixedStep;
    {
        FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
        const double start = GetTimeSinceStartup();
        EXPECT_EQ(start, std::floor(start)) << "the stepped clock starts at a whole second";
        driver.Run(3000);
        double sum = 0.0;
        for (int i = 0; i < 3000; ++i)
            sum += FixedStep();
        // Exact equality is intended. 3000 steps need at most 12 bits more than the float's 24,
        // which a double still holds, so repeated addition and one multiplication give the same
        // bits. A start with a fraction of a second could break this.
        EXPECT_EQ(GetTimeSinceStartup() - start, sum);
        EXPECT_EQ(sum, 3000.0 * FixedStep());
    }
    // A period that is not above 0 falls back to the frame rate's.
    m_Hooks.steppedFramePeriod = NoPeriod;
    FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
    driver.CallbackFramerateChange(25);
    const double start = GetTimeSinceStartup();
    driver.Run(5);
    // Five frames at 25 per second take 5 x 0.04 = 0.2 seconds, so a period of 0 did not stop the
    // clock.
    EXPECT_NEAR(GetTimeSinceStartup() - start, 0.2, 1e-9);
}

TEST_F(FrameDriverTest, RealTimeModePacesTicksAtThePeriodOnAverageWithoutBursting)
{
    m_Hooks.playerFrame = TimedFrame;
    FrameDriver driver(FrameDriverMode::RealTime, m_Hooks);
    driver.SetRealTimeClock({FakeNow, FakeSleepUntil});
    driver.CallbackFramerateChange(50);
    // The period at 50 per second is 0.02 seconds, so a frame of 0.004 leaves 0.016 to wait. 101
    // starts have 100 gaps between them, hence the division by 100 below.
    g_FrameCost = 0.004;
    ASSERT_EQ(driver.Run(101), 101);
    ASSERT_EQ(g_FrameStarts.size(), 101u);
    EXPECT_NEAR((g_FrameStarts.back() - g_FrameStarts.front()) / 100.0, 0.02, 1e-9);

    // Frames slower than the period: ticks follow the frames back to back, never two at once.
    g_FrameStarts.clear();
    // Now each frame costs more than the 0.02 period. A spacing of exactly 0.05 shows that no wait
    // is added to a frame that has overrun.
    g_FrameCost = 0.05;
    driver.Run(5);
    for (size_t i = 1; i < g_FrameStarts.size(); ++i)
        EXPECT_NEAR(g_FrameStarts[i] - g_FrameStarts[i - 1], 0.05, 1e-9);
}

TEST_F(FrameDriverTest, RealTimeModeOnTheSteadyClockTakesAtLeastThePeriods)
{
    FrameDriver driver(FrameDriverMode::RealTime, m_Hooks);
    driver.CallbackFramerateChange(60);
    const auto start = std::chrono::steady_clock::now();
    driver.Run(7);
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(g_Frames, 7);
    // Only a lower bound is checked, because a busy machine may take longer. Six waits of 1/60 are
    // 0.1 seconds, less a millisecond of tolerance.
    EXPECT_GE(elapsed, 6.0 / 60.0 - 1e-3); // six waits between seven ticks
}

TEST_F(FrameDriverTest, PausedPlayerGetsShellEventsButNoFrameAndResignedAppGetsNothing)
{
    FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
    g_Paused = true;
    driver.Run(3);
    EXPECT_EQ(g_ShellEvents, 3);
    EXPECT_EQ(g_Frames, 0);
    g_Paused = false;
    driver.SetResignedActive(true);
    driver.Run(3);
    // Still 3 from the paused run: while resigned the tick ends before the shell events, whereas a
    // pause holds back only the frame.
    EXPECT_EQ(g_ShellEvents, 3);
    EXPECT_EQ(g_Frames, 0);
    driver.SetResignedActive(false);
    driver.Run(2);
    EXPECT_EQ(g_Frames, 2);
}

TEST_F(FrameDriverTest, RepaintPreparesBeforeShellEventsAndSamplesInputBeforeTheFrame)
{
    // Static so that the lambdas can reach it without a capture. It outlives the test body, which
    // is why it is cleared before use.
    static std::string s_Order;
    s_Order.clear();
    m_Hooks.prepareRepaint = [] { s_Order += "prepare "; };
    m_Hooks.deliverShellEvents = [] { s_Order += "events "; };
    m_Hooks.sampleInputDevices = [] { s_Order += "input "; };
    m_Hooks.playerFrame = [] { s_Order += "frame "; };
    FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
    driver.Run(1);
    EXPECT_EQ(s_Order, "prepare events input frame ");
    // Paused: the orientation and surface still follow, no frame runs.
    g_Paused = true;
    s_Order.clear();
    driver.Run(1);
    // Input sampling is skipped along with the frame, so a paused tick does not take in device
    // state that no frame would use.
    EXPECT_EQ(s_Order, "prepare events ");
}

TEST_F(FrameDriverTest, TickFromInsideAFrameIsIgnoredAndStopEndsAnOpenRun)
{
    static FrameDriver* s_Driver = nullptr;
    m_Hooks.playerFrame = [] {
        ++g_Frames;
        // If this nested call ran a frame, it would enter this hook again and the count would no
        // longer match the number of ticks that Run returns.
        s_Driver->Tick(); // the paused link delivers nothing
        if (g_Frames == 4)
            s_Driver->RequestStop();
    };
    FrameDriver driver(FrameDriverMode::Stepped, m_Hooks);
    s_Driver = &driver;
    // A negative count sets no limit, so only the stop requested in the fourth frame ends the run.
    // That frame still counts in the result.
    EXPECT_EQ(driver.Run(-1), 4);
    EXPECT_EQ(g_Frames, 4);
}

TEST(PlayerRenderingAPI, ChoosesFirstCreatableApiFromTheBuildListInOrder)
{
    // CreateOnlyGLES2 makes a real context, which needs a working EGL platform; without one the
    // expected results could not come about.
    if (!GLESContext::IsPlatformAvailable())
        GTEST_SKIP() << "no EGL platform";
    struct Case
    {
        std::vector<int32_t> renderers;
        RenderingAPI expected;
    };
    // For {16, 11, 8} Metal and version 3 are refused in turn and the third entry succeeds. For
    // {5, 99} nothing usable is left, so the list is treated like the empty one.
    const Case cases[] = {{{16, 11}, kRenderingAPINone}, // neither can be made, and a listed failure has no fallback
                          {{16, 11, 8}, kRenderingAPIOpenGLES2},
                          {{}, kRenderingAPIOpenGLES2},        // an empty list tries OpenGL ES 2 alone
                          {{5, 99}, kRenderingAPIOpenGLES2}};  // unknown entries are skipped
    RenderingAPICreators creators;
    creators.createMetalDevice = CreateNoMetal;
    creators.createGLESContext = CreateOnlyGLES2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "first renderer " << (c.renderers.empty() ? -1 : c.renderers[0]));
        PlayerRenderingAPI renderingAPI;
        const RenderingAPI chosen = renderingAPI.Select(c.renderers.data(), c.renderers.size(), creators);
        EXPECT_EQ(chosen, c.expected);
        // The chosen API is kept outside the object, so a fresh PlayerRenderingAPI in the next
        // case would not clear it.
        renderingAPI.Reset();
    }
}

TEST(PlayerRenderingAPI, ReadingBeforeChoosingAndChoosingTwiceAreReported)
{
    PlayerRenderingAPI renderingAPI;
    LogCapture log;
    EXPECT_EQ(renderingAPI.Get(), kRenderingAPINone);
    EXPECT_TRUE(log.HasEntryContaining("[QuarnAppController renderingAPI] called before"));
    RenderingAPICreators creators;
    creators.createMetalDevice = CreateNoMetal;
    creators.createGLESContext = [](int) -> GLESContext* { return nullptr; };
    const int32_t metalOnly[] = {16};
    // Both creators refuse, so nothing is chosen, yet this counts as the first choice: the next
    // Select is the one that reports.
    EXPECT_EQ(renderingAPI.Select(metalOnly, 1, creators), kRenderingAPINone);
    // Checked between the two calls, so the entry found later can only come from the second one.
    EXPECT_FALSE(log.HasEntryContaining("called twice"));
    EXPECT_EQ(renderingAPI.Select(metalOnly, 1, creators), kRenderingAPINone); // runs again anyway
    EXPECT_TRUE(log.HasEntryContaining("[QuarnAppController selectRenderingApi] called twice"));
    renderingAPI.Reset();
}

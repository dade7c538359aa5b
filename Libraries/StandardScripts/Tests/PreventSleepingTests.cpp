// The idle timer that keeps the device awake while played: its configuration, real time measured in
// steps of at most a second, touches restarting it, and the system's timeout restored.
#include "Libraries/StandardScripts/Tests/HeadlessScreen.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Tests/TouchFeed.h"
#include "Libraries/StandardScripts/Utilities/PreventSleeping.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Time.h"

namespace StandardScriptsTests
{
using Ostrevan::PreventSleeping;
using QuarnEngine::Screen;

namespace PreventSleepingTestsCpp
{
// The platform's idle timer has one fixed delay, which the headless screen reports while it is on.
constexpr int32_t kSystemTimeout = 15;
constexpr int32_t kNeverSleep = -1;
constexpr int32_t kSystemSetting = -2;
} // namespace PreventSleepingTestsCpp
using namespace PreventSleepingTestsCpp;

class PreventSleepingTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        ForgetTimer();
        Screen::set_sleepTimeout(kSystemSetting);
        ASSERT_EQ(Screen::get_sleepTimeout(), kSystemTimeout);
    }
    void TearDown() override
    {
        StandardScriptsFixture::TearDown();
        ForgetTimer();
    }
    // The process-wide timer as before any configuration.
    static void ForgetTimer()
    {
        PreventSleeping::timeout = -1.0f;
        PreventSleeping::idleTime = 0.0f;
        PreventSleeping::savedSleepTimeout = 0;
        PreventSleeping::lastRealtime = 0.0f;
        PreventSleeping::isPreventingSleep = false;
        PreventSleeping::initialized = false;
    }
    Ref<PreventSleeping> MakeComponent(float timeoutSeconds)
    {
        Ref<QuarnEngine::GameObject> go = Make("Awake", {}, false);
        Ref<PreventSleeping> component = go->AddComponent<PreventSleeping>();
        component->timeoutSeconds = timeoutSeconds;
        go->SetActive(true);
        return component;
    }
    void Frame()
    {
        TouchFeed::Process();
        RunFrame();
    }
    // Frames until sleep is allowed, at most limit seconds of real time; the real seconds that took.
    float SecondsUntilSleepAllowed(float limit)
    {
        float start = QuarnEngine::Time::get_realtimeSinceStartup();
        while (PreventSleeping::get_IsPreventingSleep() && QuarnEngine::Time::get_realtimeSinceStartup() - start < limit)
            Frame();
        return QuarnEngine::Time::get_realtimeSinceStartup() - start;
    }

    HeadlessScreen m_Screen;
    TouchFeed m_Touches;
};

TEST_F(PreventSleepingTest, NonPositiveTimeoutBeforeAnyPositiveOneChangesNothing)
{
    PreventSleeping::set_Timeout(0.0f);
    PreventSleeping::set_Timeout(-3.0f);
    EXPECT_EQ(PreventSleeping::get_Timeout(), -1.0f);
    MakeComponent(0.0f);
    for (int frame = 0; frame < 6; ++frame)
        Frame();
    EXPECT_EQ(PreventSleeping::get_Timeout(), -1.0f) << "a component proposing 0 configures nothing";
    EXPECT_EQ(Screen::get_sleepTimeout(), kSystemTimeout);
    EXPECT_FALSE(PreventSleeping::get_IsPreventingSleep());
}

TEST_F(PreventSleepingTest, AllowsSleepAfterTheTimeoutCountingAHitchAsOneSecond)
{
    MakeComponent(30.0f);
    Frame();
    EXPECT_EQ(PreventSleeping::get_Timeout(), 30.0f);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(PreventSleeping::get_IsPreventingSleep());
    EXPECT_EQ(Screen::get_sleepTimeout(), kNeverSleep);

    float before = QuarnEngine::Time::get_realtimeSinceStartup();
    for (int frame = 0; frame < 150; ++frame) // 5 s
        Frame();
    m_Clock.Advance(5.0); // a frame that took five seconds
    float elapsed = QuarnEngine::Time::get_realtimeSinceStartup() - before + SecondsUntilSleepAllowed(60.0f);
    EXPECT_NEAR(elapsed, 34.0f, 0.3f) << "30 s of idle time, of which the 5 s hitch gave 1 s";
    EXPECT_FALSE(PreventSleeping::get_IsPreventingSleep());
    EXPECT_EQ(Screen::get_sleepTimeout(), kSystemTimeout) << "the system's value is back";
}

TEST_F(PreventSleepingTest, TouchAfterSleepWasAllowedPreventsItAgainFromZero)
{
    PreventSleeping::set_Timeout(2.0f);
    MakeComponent(30.0f); // code set the timeout first: it wins
    SecondsUntilSleepAllowed(10.0f);
    EXPECT_EQ(PreventSleeping::get_Timeout(), 2.0f);
    ASSERT_FALSE(PreventSleeping::get_IsPreventingSleep());

    m_Touches.Down();
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(PreventSleeping::get_IsPreventingSleep());
    EXPECT_EQ(Screen::get_sleepTimeout(), kNeverSleep);
    EXPECT_EQ(PreventSleeping::idleTime, 0.0f);
    for (int frame = 0; frame < 90; ++frame) // a touch held 3 s keeps the idle time at 0
        Frame();
    EXPECT_TRUE(PreventSleeping::get_IsPreventingSleep());
    m_Touches.Up();
    EXPECT_NEAR(SecondsUntilSleepAllowed(10.0f), 2.0f, 0.15f) << "idle time counted from the touch's end";
}

TEST_F(PreventSleepingTest, DisablingRestoresTheSystemValueSavedAtTheFirstEnable)
{
    MakeComponent(30.0f);
    for (int frame = 0; frame < 4; ++frame)
        Frame();
    ASSERT_TRUE(PreventSleeping::get_IsPreventingSleep());
    PreventSleeping::set_Timeout(0.0f);
    EXPECT_EQ(PreventSleeping::get_Timeout(), 0.0f);
    EXPECT_FALSE(PreventSleeping::get_IsPreventingSleep());
    EXPECT_EQ(Screen::get_sleepTimeout(), kSystemTimeout);

    Screen::set_sleepTimeout(kNeverSleep); // other code; the system value is taken once per process only
    PreventSleeping::set_Timeout(5.0f);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    ASSERT_TRUE(PreventSleeping::get_IsPreventingSleep());
    QuarnEngine::Object::DestroyImmediate(m_Objects.back());
    EXPECT_FALSE(PreventSleeping::get_IsPreventingSleep()) << "the component's end allows sleep";
    EXPECT_EQ(Screen::get_sleepTimeout(), kSystemTimeout);
}
} // namespace StandardScriptsTests

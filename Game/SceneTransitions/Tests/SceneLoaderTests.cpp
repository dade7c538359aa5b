// The scene loader in frames of 1/60 s: a request with the default delay counts 0.2 s of scaled time down
// (Waiting from the call on, one notification a frame) and asks for the scene once (Loading); a second
// request meanwhile is dropped but notified; a delay of 0 (or a default delay of 0) loads at once and
// leaves the state alone, also under a running countdown, which still loads its own scene; the time scale
// 0 holds the countdown; the scene-loaded event returns the loader to idle.
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/StandardScripts/Refresh/ChangeInterfaces.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace SceneLoaderTests
{
using Brenvik::SceneLoader;
using Brenvik::SceneLoaderState;
using Loads = std::vector<std::string>;

// At namespace scope so that the listener lambda can count without capturing anything. It outlives
// each test, which is why SetUp sets it back to 0.
int s_Notifications = 0;

// Gives each test a fresh loader on its own object, with one change listener that counts
// notifications.
class SceneLoaderTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Loader = Make("scene loader")->AddComponent<SceneLoader>();
        m_Loader->AddChangeListener(Ostrevan::ChangeCallback::Bind(
            m_Loader.Get(), [](SceneLoader*, Ostrevan::IChangeSource*) { ++s_Notifications; }));
        // One frame lets the loader initialise; whatever it notified by then is discarded, so a
        // test counts from its own first call.
        RunFrame();
        s_Notifications = 0;
    }
    void TearDown() override
    {
        // The reference is released before the base fixture takes the scene down.
        m_Loader = nullptr;
        MenuSceneFixture::TearDown();
    }
    // Reads and clears in one go, so each expectation covers only the notifications since the
    // previous take.
    static int TakeNotifications()
    {
        const int count = s_Notifications;
        s_Notifications = 0;
        return count;
    }

    Ref<SceneLoader> m_Loader;
};

// Walks one countdown through all its frames: 0.2 s at 1/60 s a frame is 12 frames, of which the
// first 11 must only wait.
TEST_F(SceneLoaderTest, TheDefaultDelayCountsDownFrameByFrameThenAsksForTheSceneOnce)
{
    ASSERT_EQ(SceneLoader::get_Instance().Get(), m_Loader.Get());
    EXPECT_FLOAT_EQ(m_Loader->defaultDelay, 0.2f);
    m_Loader->LoadScene(Text("Level"));
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting) << "during the call";
    EXPECT_EQ(m_Loader->get_Elapsed(), 0.0f);
    // The countdown takes its first step inside LoadScene, before any frame has run, and that step
    // adds no time. It notifies once and the request itself once more, hence 2.
    EXPECT_EQ(TakeNotifications(), 2) << "the countdown's first step and the request";
    EXPECT_FALSE(m_Loader->pendingLoad.IsNull());
    // After frame 11 the elapsed time is 11/60, about 0.183 s, still below 0.2; the twelfth frame,
    // run after the loop, reaches it.
    for (int frame = 1; frame <= 11; ++frame)
    {
        SCOPED_TRACE(frame);
        RunFrames(1);
        EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
        EXPECT_NEAR(m_Loader->get_Elapsed(), frame / 60.0f, 1e-5f);
        EXPECT_EQ(TakeNotifications(), 1);
        EXPECT_TRUE(TakeLoads().empty());
    }
    RunFrames(1);
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Loading) << "at 0.2 s";
    EXPECT_EQ(TakeLoads(), Loads{"async Level"});
    EXPECT_EQ(TakeNotifications(), 2) << "after the last step and after the state change";
    EXPECT_TRUE(m_Loader->pendingLoad.IsNull());
    // Half a second more without a scene-loaded event: neither a second load nor a return to idle
    // may happen by itself.
    RunFrames(30);
    EXPECT_TRUE(TakeLoads().empty()) << "once";
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Loading) << "until the scene-loaded event";
    EXPECT_EQ(CountOf(m_Log, LogType::Error) + CountOf(m_Log, LogType::Warning), 0) << "the loader never logs";
}

TEST_F(SceneLoaderTest, ASecondRequestDuringTheCountdownIsDroppedButNotified)
{
    m_Loader->LoadScene(Text("Level"));
    RunFrames(3);
    TakeNotifications();
    // Each option differs from the running request, so any of them leaking into the countdown
    // would show in the elapsed time or in the load's kind.
    m_Loader->LoadScene(Text("Other"), {.loadAsync = false, .useDefaultDelay = false, .delay = 0.5f});
    EXPECT_EQ(TakeNotifications(), 1);
    EXPECT_NEAR(m_Loader->get_Elapsed(), 3 / 60.0f, 1e-5f) << "the running countdown stands";
    // With the 3 frames before, 23 have run: enough for the first countdown's 12, but not for the
    // 0.5 s of the dropped request, which would need 30 of its own.
    RunFrames(20);
    EXPECT_EQ(TakeLoads(), Loads{"async Level"});
}

TEST_F(SceneLoaderTest, ANonPositiveEffectiveDelayLoadsAtOnceAndLeavesTheStateAlone)
{
    struct Case
    {
        const char* what;
        float defaultDelay;
        float delay;
        bool loadAsync;
        const char* load;
    };
    const Case cases[] = {
        {"delay 0, synchronous", 0.2f, 0.0f, false, "sync Level"},
        {"delay 0, asynchronous", 0.2f, 0.0f, true, "async Level"},
        {"a default delay of 0 for delay -1", 0.0f, -1.0f, true, "async Level"},
        {"a negative default delay", -1.0f, -1.0f, false, "sync Level"},
    };
    // The cases share one loader. That works because an immediate load leaves it idle with no
    // countdown, so each case starts from the same state.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Loader->defaultDelay = c.defaultDelay;
        // A negative delay in the table selects the default delay. The third case passes -1, so
        // useDefaultDelay is true and the effective delay is the default 0; the first passes 0, so
        // its default of 0.2 is ignored.
        m_Loader->LoadScene(Text("Level"),
                            {.loadAsync = c.loadAsync, .useDefaultDelay = c.delay < 0.0f, .delay = c.delay});
        EXPECT_EQ(TakeLoads(), Loads{c.load});
        EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Idle);
        EXPECT_TRUE(m_Loader->pendingLoad.IsNull()) << "no countdown";
        EXPECT_EQ(TakeNotifications(), 1);
        // Twenty frames are about 0.33 s, longer than the 0.2 s default, so a countdown started by
        // mistake would have loaded by now.
        RunFrames(20);
        EXPECT_TRUE(TakeLoads().empty());
    }
}

TEST_F(SceneLoaderTest, AnImmediateRequestUnderACountdownLoadsAtOnceAndTheCountdownStillLoadsItsScene)
{
    m_Loader->LoadScene(Text("Level"));
    RunFrames(5);
    m_Loader->LoadScene(Text("Now"), {.useDefaultDelay = false, .delay = 0.0f});
    EXPECT_EQ(TakeLoads(), Loads{"async Now"});
    // The state still belongs to the countdown for the first scene; the immediate load did not
    // move it to Loading.
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
    // 5 frames before the immediate request and 7 after it make the 12 of the default delay, so
    // the countdown was neither restarted nor shortened.
    RunFrames(7);
    EXPECT_EQ(TakeLoads(), Loads{"async Level"});
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Loading);
}

TEST_F(SceneLoaderTest, TheTimeScaleZeroHoldsTheCountdown)
{
    QuarnEngine::Time::set_timeScale(0.0f);
    m_Loader->LoadScene(Text("Level"));
    RunFrames(60);
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
    EXPECT_EQ(m_Loader->get_Elapsed(), 0.0f);
    EXPECT_TRUE(TakeLoads().empty());
    QuarnEngine::Time::set_timeScale(1.0f);
    // The 60 frames at scale 0 added nothing, so the full 12 frames are still due: 11 that wait
    // and one that loads.
    RunFrames(11);
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
    RunFrames(1);
    EXPECT_EQ(TakeLoads(), Loads{"async Level"});
}

TEST_F(SceneLoaderTest, TheSceneLoadedEventReturnsToIdleKeepingElapsedUntilTheNextCountdown)
{
    m_Loader->LoadScene(Text("Level"));
    RunFrames(12);
    ASSERT_EQ(m_Loader->get_State(), SceneLoaderState::Loading);
    TakeNotifications();
    // The test raises the event itself, since the loader stays in Loading until it comes.
    RaiseSceneLoaded();
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Idle);
    EXPECT_EQ(TakeNotifications(), 1);
    EXPECT_TRUE(m_Loader->pendingLoad.IsNull());
    // Going idle does not clear the elapsed time; the 0.2 s reached stays readable until the next
    // request resets it below.
    EXPECT_NEAR(m_Loader->get_Elapsed(), 0.2f, 1e-5f);

    m_Loader->LoadScene(Text("Level"), {.useDefaultDelay = false, .delay = 0.1f});
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
    EXPECT_EQ(m_Loader->get_Elapsed(), 0.0f) << "a new countdown";
    // Called while the 0.1 s countdown is still waiting, this shows that the way back to idle does
    // not depend on the event.
    m_Loader->ReturnToIdle();
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Idle) << "by hand";
}

TEST_F(SceneLoaderTest, ARequestWhileLoadingStartsANewCountdownAndRunNowRunsItsCallback)
{
    m_Loader->LoadScene(Text("Level"));
    RunFrames(12);
    TakeLoads();
    // Only a countdown blocks a new request. In Loading the next one is accepted, and its 12
    // frames start from here.
    m_Loader->LoadScene(Text("Again"));
    EXPECT_EQ(m_Loader->get_State(), SceneLoaderState::Waiting);
    RunFrames(12);
    EXPECT_EQ(TakeLoads(), Loads{"async Again"});

    // A countdown never yields -1, so reading it back on the next line, with no frame between,
    // proves that the callback ran within the call.
    m_Loader->RunNow(System::Action<>::Bind(m_Loader.Get(), [](SceneLoader* self) { self->set_Elapsed(-1.0f); }));
    EXPECT_EQ(m_Loader->get_Elapsed(), -1.0f);
    // A null action raises a managed exception instead of being skipped.
    EXPECT_THROW(m_Loader->RunNow(Ref<System::Action<>>()), ScriptRuntime::ManagedException);
}
} // namespace SceneLoaderTests
} // namespace GameTests

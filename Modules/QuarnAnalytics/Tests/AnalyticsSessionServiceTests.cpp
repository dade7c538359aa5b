// The analytics session under a clock the test moves and fresh player preferences: the 30-minute
// rule at its edge, a resume without a pause, repeated quits, what reaches the session-state
// callbacks, the stored session count and identifier, the cloud user identifier's sources, and the
// session keys kept through the preferences' DeleteAll.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"
#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace AnalyticsSessionServiceTests
{
namespace
{
using State = AnalyticsSessionState;
using Reason = AnalyticsSessionReason;
// In milliseconds, the unit of the fixture's m_NowMs, so the two can be added directly.
constexpr uint64_t kMinute = 60 * 1000;

// One call of the session-state callback, kept so that a test can check the whole sequence
// afterwards. Record fills it by position, and the three middle members share a type, so a changed
// order would still compile and mix up the values.
struct Notice
{
    int32_t state;
    uint64_t sessionId, elapsedMs, count;
    int32_t reason;
};

// GoogleTest builds a new fixture for each test, so the clock starts at 1000 ms with no notices.
// The engine clock source and the callback list live outside the fixture and hold pointers into
// it, which is why TearDown has to take both back.
class AnalyticsSessionTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine clock is read in seconds while the tests count in milliseconds: 1800001 ms
        // reads as 1800.001. The lambda captures nothing and gets the fixture through context.
        m_Clock.read = [](void* self) { return static_cast<AnalyticsSessionTest*>(self)->m_NowMs / 1000.0; };
        m_Clock.context = this;
        m_PreviousClock = SetEngineClockSource(&m_Clock);
        GetAnalyticsSessionStateCallbacks().Register(&Record, this);
    }
    void TearDown() override
    {
        // Takes the same function and object pair that SetUp registered, while the fixture is
        // still alive.
        GetAnalyticsSessionStateCallbacks().Unregister(&Record, this);
        SetEngineClockSource(m_PreviousClock);
    }
    static void Record(void* self, int32_t state, uint64_t id, uint64_t elapsed, uint64_t count, int32_t reason)
    {
        static_cast<AnalyticsSessionTest*>(self)->m_Notices.push_back({state, id, elapsed, count, reason});
    }
    // Session numbers are stored as decimal text. A missing key reads as 0; text that is no number
    // makes stoull throw, which fails the test.
    uint64_t StoredNumber(const char* key) const
    {
        return std::stoull(std::string(PlayerPrefs::GetString(key, "0").c_str()));
    }

    FoundationTestFolder m_Folder;
    uint64_t m_NowMs = 1000;
    EngineClockSource m_Clock;
    const EngineClockSource* m_PreviousClock = nullptr;
    std::vector<Notice> m_Notices;
};

// The cases share one set of preferences, so the stored count carries over from one to the next:
// it goes 1, then 2 to 3, then 4 to 5. That is why each case compares with the count taken just
// after its own start.
TEST_F(AnalyticsSessionTest, APauseOfMoreThanThirtyMinutesBeginsANewSession)
{
    struct Case
    {
        const char* what;
        bool pauseFirst;
        uint64_t gapMs;
        bool newSession;
    };
    const Case cases[] = {
        {"paused exactly 30 minutes", true, 1800000, false},
        {"paused one millisecond longer", true, 1800001, true},
        {"resumed without a pause after 30 minutes of engine time", false, 1800001, true},
    };
    for (const Case& c : cases)
    {
        AnalyticsSessionService service;
        // The earlier case left the clock more than 30 minutes on; each case starts again from 0
        // so that its numbers hold.
        m_NowMs = 0;
        service.SetState(State::Started, Reason::FirstSceneLoaded);
        const uint64_t first = service.GetSessionId();
        const uint64_t count = service.GetSessionCount();
        m_NowMs = 5000;
        // With a pause at 5000, the resume comes at 1805000 (a gap of 1800000, same session) or at
        // 1805001 (new session), so the limit itself still belongs to the old session. Without a
        // pause the gap is measured from 0, and the resume at 1800001 is over the limit too.
        if (c.pauseFirst)
            service.SetState(State::Paused, Reason::ApplicationPaused);
        else
            m_NowMs = 0; // the pause time is still 0
        m_NowMs += c.gapMs;
        service.SetState(State::Resumed, Reason::ApplicationResumed);
        EXPECT_EQ(service.GetSessionId() != first, c.newSession) << c.what;
        EXPECT_EQ(service.GetSessionCount(), count + (c.newSession ? 1 : 0)) << c.what;
        // The stored values must match the live ones whether or not the resume began a new
        // session.
        EXPECT_EQ(StoredNumber(AnalyticsSessionService::kSessionCountKey), service.GetSessionCount()) << c.what;
        EXPECT_EQ(StoredNumber(AnalyticsSessionService::kSessionIdKey), service.GetSessionId()) << c.what;
    }
}

// Play time runs for 3 minutes, stands still for the paused minute and runs for 1 more, so the
// session ends at 4 minutes, not 5.
TEST_F(AnalyticsSessionTest, ChangesReachTheCallbacksWithTheirReasonsAndPlayTime)
{
    AnalyticsSessionService service;
    service.SetState(State::Paused, Reason::ApplicationPaused); // before the first start: nothing
    EXPECT_TRUE(m_Notices.empty());

    service.SetState(State::Started, Reason::FirstSceneLoaded);
    const uint64_t id = service.GetSessionId();
    // Nothing was stored before this first session, and 0 stands for no previous one.
    EXPECT_EQ(service.GetPreviousSessionId(), 0u);
    m_NowMs += 3 * kMinute;
    EXPECT_EQ(service.GetElapsedMilliseconds(), 3 * kMinute);
    service.SetState(State::Paused, Reason::ApplicationPaused);
    m_NowMs += kMinute;
    EXPECT_EQ(service.GetElapsedMilliseconds(), 3 * kMinute);
    service.SetState(State::Resumed, Reason::ApplicationResumed);
    m_NowMs += kMinute;
    service.SetState(State::Stopped, Reason::PlayerQuit);
    // A second stop for the same reason is reported again, with the same play time. Together with
    // start, pause, resume and the first stop this makes the five notices below.
    service.SetState(State::Stopped, Reason::PlayerQuit);
    service.SetState(State::Stopped, Reason::ExitPlayMode); // the same state for another reason: silent

    // Must be an ASSERT: the loop indexes arrays of five by the number of notices, and a sixth
    // would read past their ends.
    ASSERT_EQ(m_Notices.size(), 5u);
    // Written as plain numbers to pin what listeners receive: 0 stopped, 1 started, 2 paused, 3
    // resumed. Renumbering the enumerations fails here even though the rest of the test would
    // still compile and agree.
    const int32_t expectedStates[] = {1, 2, 3, 0, 0};
    const int32_t expectedReasons[] = {5, 0, 1, 2, 2};
    const uint64_t expectedElapsed[] = {0, 3 * kMinute, 3 * kMinute, 4 * kMinute, 4 * kMinute};
    for (size_t i = 0; i < m_Notices.size(); ++i)
    {
        EXPECT_EQ(m_Notices[i].state, expectedStates[i]) << i;
        EXPECT_EQ(m_Notices[i].reason, expectedReasons[i]) << i;
        EXPECT_EQ(m_Notices[i].elapsedMs, expectedElapsed[i]) << i;
        // A pause of one minute is far below the limit, so every notice carries the first
        // session's identifier and a count of 1.
        EXPECT_EQ(m_Notices[i].sessionId, id) << i;
        EXPECT_EQ(m_Notices[i].count, 1u) << i;
    }
}

// Each pass ends its service without a stop, so the count and identifier must be in the
// preferences by the time the service is gone. The second launch then sees the first one's
// identifier as its previous one.
TEST_F(AnalyticsSessionTest, TheCountGrowsAcrossLaunchesAndIdentifiersDiffer)
{
    std::vector<uint64_t> ids;
    for (uint64_t launch = 1; launch <= 3; ++launch)
    {
        AnalyticsSessionService service; // a new process reads what the last one stored
        service.SetState(State::Started, Reason::FirstSceneLoaded);
        EXPECT_EQ(service.GetSessionCount(), launch);
        EXPECT_EQ(service.GetPreviousSessionId(), ids.empty() ? 0u : ids.back());
        // The top bit stays clear, so an identifier also fits a signed 64-bit number.
        EXPECT_LT(service.GetSessionId(), uint64_t(1) << 63);
        for (uint64_t earlier : ids)
            EXPECT_NE(service.GetSessionId(), earlier);
        ids.push_back(service.GetSessionId());
    }
}

// Drives the service only through the engine's global callbacks, which reach it between Attach and
// Detach. Load modes 0 and 1 leave it stopped, and mode 2 starts it.
TEST_F(AnalyticsSessionTest, OnlyTheFirstSceneOrAnEditorPlayLoadStartsTheSession)
{
    AnalyticsSessionService service;
    service.Attach();
    // An empty queue: the engine's other listeners of the notification read it.
    AwakeFromLoadQueue emptyQueue(kMemTempAlloc);
    AwakeFromLoadQueue* queue = &emptyQueue;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    for (int32_t mode : {0, 1})
    {
        callbacks.didIntegrateLoadedScene.Invoke(7, *queue, mode);
        EXPECT_EQ(service.GetState(), State::Stopped) << "load mode " << mode;
    }
    callbacks.didIntegrateLoadedScene.Invoke(7, *queue, 2);
    EXPECT_EQ(service.GetState(), State::Started);
    const uint64_t id = service.GetSessionId();
    // With a session running, these loads must not begin another one either.
    for (int32_t mode : {0, 1})
        callbacks.didIntegrateLoadedScene.Invoke(7, *queue, mode);
    EXPECT_EQ(service.GetSessionId(), id);
    callbacks.playerPauseChanged.Invoke(true);
    EXPECT_EQ(service.GetState(), State::Paused);
    // The quit arrives while the session is paused; it has to stop from there without a resume
    // first.
    callbacks.playerQuitting.Invoke();
    EXPECT_EQ(service.GetState(), State::Stopped);
    callbacks.didIntegrateLoadedScene.Invoke(7, *queue, 2);
    // An ASSERT, because the service was stopped just before: had this load not started it, the
    // next check for Stopped would pass without proving anything.
    ASSERT_EQ(service.GetState(), State::Started);
    callbacks.clearSerializationCaches.Invoke();
    EXPECT_EQ(service.GetState(), State::Stopped) << "script types going away end the session";
    EXPECT_EQ(m_Notices.back().reason, static_cast<int32_t>(Reason::ScriptTypeCachesCleared));
    service.Detach();
    // The same load started a session twice above, so staying stopped shows that Detach really
    // disconnected the service.
    callbacks.didIntegrateLoadedScene.Invoke(7, *queue, 2);
    EXPECT_EQ(service.GetState(), State::Stopped);
}

TEST_F(AnalyticsSessionTest, TheCloudUserIdComesFromThePreferencesTheValuesFileOrIsMade)
{
    // 32 zeros count as no identifier; the values file of an earlier run comes next.
    PlayerPrefs::SetString(AnalyticsSessionService::kCloudUserIdKey, "00000000000000000000000000000000");
    SetConnectCloudProjectId("proj");
    m_Folder.Write("Library/Documents/Quarn/proj/Analytics/values", "{\"userid\":\"fromvalues\"}");
    EXPECT_EQ(AnalyticsSessionService::GetCloudUserId(), "fromvalues");
    // The identifier found in the values file is written back to the preferences.
    EXPECT_EQ(PlayerPrefs::GetString(AnalyticsSessionService::kCloudUserIdKey), "fromvalues");

    PlayerPrefs::SetString(AnalyticsSessionService::kCloudUserIdKey, "");
    SetConnectCloudProjectId("other"); // no values file there
    // A made identifier is 32 lowercase hexadecimal digits. The second call must return the same
    // text, so it has to be kept after it is made, not made anew on each call.
    const core::string made = AnalyticsSessionService::GetCloudUserId();
    EXPECT_EQ(made.size(), 32u);
    EXPECT_EQ(made.find_first_not_of("0123456789abcdef"), core::string::npos);
    EXPECT_EQ(AnalyticsSessionService::GetCloudUserId(), made);
    // The project id is set through a free function and is not part of the fixture, so "other"
    // would otherwise stay in force for later tests.
    SetConnectCloudProjectId("");
}

// The service is attached but never started, so it writes no session of its own over the values
// set here.
TEST_F(AnalyticsSessionTest, DeleteAllKeepsTheSessionKeys)
{
    PlayerPrefs::SetString(AnalyticsSessionService::kCloudUserIdKey, "user");
    PlayerPrefs::SetString(AnalyticsSessionService::kSessionIdKey, "1234");
    PlayerPrefs::SetString(AnalyticsSessionService::kSessionCountKey, "5");
    PlayerPrefs::SetString("game.key", "x");
    AnalyticsSessionService service;
    service.Attach(); // the hooks the script API's DeleteAll calls around the deletion
    // The order matters: false announces the deletion, while the keys can still be read, and true
    // follows it, when they can be put back.
    PlayerPrefs::GetDeleteAllCallbacks().Invoke(false);
    PlayerPrefs::DeleteAll();
    PlayerPrefs::GetDeleteAllCallbacks().Invoke(true);
    service.Detach();
    EXPECT_EQ(PlayerPrefs::GetString(AnalyticsSessionService::kCloudUserIdKey), "user");
    EXPECT_EQ(PlayerPrefs::GetString(AnalyticsSessionService::kSessionIdKey), "1234");
    EXPECT_EQ(PlayerPrefs::GetString(AnalyticsSessionService::kSessionCountKey), "5");
    // Shows that the deletion really took place and that only the session keys were spared.
    EXPECT_FALSE(PlayerPrefs::HasKey("game.key"));
}
} // namespace
} // namespace AnalyticsSessionServiceTests

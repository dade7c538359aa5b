// The session service's script callback: every state change of the analytics session reaches
// AnalyticsSessionInfo.sessionStateChanged through the analytics module's class table, with the
// session's identifier, play time and whether a new session began.
#include "Modules/QuarnAnalytics/AnalyticsSessionService.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "ScriptAPI/Analytics/AnalyticsSessionInfo.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace AnalyticsSessionInfoTests
{
using QuarnEngine::Analytics::AnalyticsSessionInfo;
using ScriptState = QuarnEngine::Analytics::AnalyticsSessionState;

// One call of the script event, copied by value, so the test can check the calls after the service
// has moved on and the listener is gone.
struct Heard
{
    ScriptState state;
    int64_t sessionId;
    int64_t elapsedMs;
    bool sessionChanged;
};

// File scope because the listener is bound to a plain function through a template argument and so
// can't capture a local.
std::vector<Heard> s_Heard;

void Record(ScriptState state, int64_t id, int64_t elapsed, bool changed)
{
    s_Heard.push_back({state, id, elapsed, changed});
}

// The script manager lists the analytics image, so the module's class table finds the class.
class AnalyticsSessionInfoScript : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnalyticsSessionInfoScript() : ScriptAPIFixture({"QuarnEngine.QuarnAnalyticsModule.dll"}) {}
};

TEST_F(AnalyticsSessionInfoScript, EverySessionChangeReachesTheScriptEvent)
{
    FoundationTestFolder folder;
    uint64_t nowMs = 1000;
    EngineClockSource clock;
    // The counter is in milliseconds and the clock answers in seconds: 1000 reads as 1.0. The
    // lambda captures nothing, so the counter reaches it through the context pointer.
    clock.read = [](void* now) { return *static_cast<uint64_t*>(now) / 1000.0; };
    clock.context = &nowMs;
    const EngineClockSource* previous = SetEngineClockSource(&clock);
    s_Heard.clear();
    auto listener = AnalyticsSessionInfo::SessionStateChanged::Static<&Record>();
    AnalyticsSessionInfo::add_sessionStateChanged(listener);

    ::AnalyticsSessionService service;
    // Starts the session at 1000 ms, so its play time is 0 here; the pause at 5000 ms then reports
    // 5000 - 1000 = 4000.
    service.SetState(::AnalyticsSessionState::Started, AnalyticsSessionReason::FirstSceneLoaded);
    nowMs += 4000;
    service.SetState(::AnalyticsSessionState::Paused, AnalyticsSessionReason::ApplicationPaused);
    nowMs += 1000;
    service.SetState(::AnalyticsSessionState::Resumed, AnalyticsSessionReason::ApplicationResumed);
    // Removed before the stop, so four state changes give three records.
    AnalyticsSessionInfo::remove_sessionStateChanged(listener);
    service.SetState(::AnalyticsSessionState::Stopped, AnalyticsSessionReason::PlayerQuit);
    // The installed source points at two locals. It is put back before the first ASSERT, which
    // could leave the function early and keep those pointers in use.
    SetEngineClockSource(previous);
    const std::vector<Heard> heard = std::move(s_Heard);

    ASSERT_EQ(heard.size(), 3u) << "nothing after the listener left";
    const int64_t id = static_cast<int64_t>(service.GetSessionId());
    EXPECT_GT(id, 0);
    EXPECT_EQ(heard[0].state, ScriptState::kSessionStarted);
    EXPECT_EQ(heard[0].sessionId, id);
    EXPECT_EQ(heard[0].elapsedMs, 0);
    EXPECT_TRUE(heard[0].sessionChanged);
    EXPECT_EQ(heard[1].state, ScriptState::kSessionPaused);
    EXPECT_EQ(heard[1].elapsedMs, 4000);
    EXPECT_FALSE(heard[1].sessionChanged);
    EXPECT_EQ(heard[2].state, ScriptState::kSessionResumed);
    EXPECT_EQ(heard[2].sessionId, id);
    EXPECT_FALSE(heard[2].sessionChanged) << "a short pause keeps the session";
}
} // namespace AnalyticsSessionInfoTests

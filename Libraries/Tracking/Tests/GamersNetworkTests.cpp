// The game-service manager over a recording back end and the simulation: connecting (twice while signed
// in, again while not signed in, a refused connect), the report loop's start and end, sign-in reports,
// the simulation's delays and confirmations, the base's periodic action under a paused game, the
// unsupported back end; and the progress rules: lower progress is not sent, a report before the load
// waits for the loop, a failed report is sent again, a failed reset changes nothing, the answers without
// a back end.
#include "Libraries/Tracking/GamersNetworkUnselectedBackends.h"
#include "Libraries/Tracking/Tests/GamersNetworkFixture.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace TrackingTests
{
namespace GamersNetworkTestsCpp
{
using namespace OstrevanTracking;
using Calls = std::vector<std::string>;

// Matches whole lines, so a report has to be given with its id and percent: "report bridge 50"
// does not count a "report bridge 5".
int CountOf(const Calls& calls, const std::string& call)
{
    return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

class GamersNetworkTest : public GamersNetworkFixture
{
public:
    // A manager over a recording back end, connected, signed in and with its progress loaded (nothing).
    Ref<TestGamersNetwork> MakeLoaded(std::initializer_list<const char*> ids = {"bridge"})
    {
        // The order matters. The frame lets Start run before the connect, the sign-in begins the
        // load, and the loaded list ends it; a report made before that last step would stay
        // pending instead of going straight to the back end.
        Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>(ids);
        RunFrames(1); // Start: a later connect starts the report loop
        GamersNetwork::Connect();
        manager->OnSignedIn();
        // An empty list still completes the load; the entries simply keep -1, the mark for no
        // value.
        manager->OnAchievementsLoaded(ScriptRuntime::New<System::Collections::Generic::List<AchievementProgress>>());
        return manager;
    }
    // Looks the component up on the object, so it also works before a connect, when the manager
    // has no back end yet.
    static Ref<RecordingNetworkBackend> BackendOf(const Ref<TestGamersNetwork>& manager)
    {
        return manager->GetComponent<RecordingNetworkBackend>();
    }
    // Needs a manager made with at least one id; the entry is the one for the first id given.
    static Ref<GamersNetworkAchievement> First(const Ref<TestGamersNetwork>& manager)
    {
        return (*manager->achievements)[0];
    }
};

TEST_F(GamersNetworkTest, AConnectWhileSignedInKeepsTheBackendAndOneWhileNotSignedInMakesANewOne)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>();
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    ASSERT_EQ(manager->ConnectBackend(), 0);
    manager->OnSignedIn();
    // The answer is success although nothing is done: the call list and the creation count below
    // stay as the first connect left them.
    EXPECT_EQ(manager->ConnectBackend(), 0);
    EXPECT_EQ(backend->calls, (Calls{"connect", "load"})) << "signed in: nothing again";
    EXPECT_EQ(manager->creations, 1);

    manager->OnSignedOut();
    // Holding the old record keeps it alive, so the new one cannot get the same address and make
    // the comparison below fail by chance.
    Ref<GamersNetworkCallbacks> first = manager->callbacks;
    EXPECT_EQ(manager->ConnectBackend(), 0);
    // The old connection is closed before the new one opens. Both lines land in one list because
    // CreateBackend finds the same component again.
    EXPECT_EQ(backend->calls, (Calls{"connect", "load", "disconnect", "connect"}));
    EXPECT_EQ(manager->creations, 2);
    EXPECT_NE(manager->callbacks.Get(), first.Get()) << "a new callbacks record";
    EXPECT_EQ(backend->callbacks.Get(), manager->callbacks.Get());
}

TEST_F(GamersNetworkTest, ARefusedConnectFailsReportsAndScreensButStillReachesTheBackendsQueries)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>({"bridge"});
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    // The code is set before the connect, since Connect answers whatever the field holds at that
    // moment.
    backend->connectResult = 1;
    EXPECT_EQ(manager->ConnectBackend(), 1);
    EXPECT_TRUE(manager->connectFailed);
    EXPECT_FALSE(manager->get_Connected());
    ASSERT_TRUE(manager->get_Backend()) << "the back end stays";

    struct Case
    {
        const char* what;
        int32_t (*request)();
        int32_t answer;
        const char* reached; // null: the back end is not asked
    };
    // Requests that change or show something answer 1 without reaching the back end, while the
    // sign-in check and the two queries go through, because the back end object is kept after the
    // refusal. The last two rows fold their results into 0 or 1 so that they fit the table's
    // integer answer.
    const Case cases[] = {
        {"progress", [] { return GamersNetwork::ReportProgress(Text("bridge"), 10.0f); }, 1, nullptr},
        {"reset", [] { return GamersNetwork::ResetAchievements(); }, 1, nullptr},
        {"achievements screen", [] { return GamersNetwork::ShowAchievementsUI(); }, 1, nullptr},
        {"leaderboard screen", [] { return GamersNetwork::ShowLeaderboardUI(Text("bridge")); }, 1, nullptr},
        {"sign-in check", [] { return GamersNetwork::RefreshSignIn(); }, 0, "refresh"},
        {"features", [] { return GamersNetwork::GetFeatures()->playerIdentity ? 0 : 1; }, 0, "features"},
        {"identity",
         []
         {
             Ref<GamersNetworkPlayerIdentity> identity;
             const int32_t result = GamersNetwork::GetPlayerIdentity(ScriptRuntime::Out(identity));
             return result == 0 && identity->playerAlias->ToUtf8() == "Tess" ? 0 : 1;
         },
         0, "identity"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each row, so the count below belongs to this request alone and the refused
        // connect made above is not counted.
        backend->calls.clear();
        EXPECT_EQ(c.request(), c.answer);
        if (c.reached != nullptr)
            EXPECT_EQ(CountOf(backend->calls, c.reached), 1);
        else
            EXPECT_EQ(CountOf(backend->calls, "connect"), 0) << "a failed connect is not retried";
        // Reports are matched by their first letters because the id and percent follow; "refresh"
        // does not start with "report" and so passes.
        EXPECT_TRUE(std::none_of(backend->calls.begin(), backend->calls.end(),
                                 [](const std::string& call)
                                 { return call.rfind("report", 0) == 0 || call == "reset"; }));
    }
}

TEST_F(GamersNetworkTest, TheReportLoopStartsOnlyWithASignedInPlayerAndEndsWithTheManager)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>({"bridge"});
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    // The loop's start asks the platform's sign-in state, not the manager's own. The test moves
    // the two apart: here the platform has no player, and further down it has one before the
    // manager has been told.
    backend->platformSignedIn = false;
    ASSERT_EQ(manager->ConnectBackend(), 0);
    RunFrames(1); // Start while connected, the platform's player not signed in
    EXPECT_FALSE(manager->reportLoopStarted);
    // The wish is kept from Start, which does not run a second time; the later connect uses it to
    // start the loop.
    EXPECT_TRUE(manager->reportLoopWanted);

    backend->platformSignedIn = true;
    GamersNetwork::Connect();
    EXPECT_TRUE(manager->reportLoopStarted) << "ConnectAndStart after the sign-in";
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 30.0f), 0);
    EXPECT_FLOAT_EQ(First(manager)->pending, 30.0f) << "not signed in at the manager yet";
    // Sign-in and load both have to be done before the loop may send the pending 30; otherwise the
    // flush a second after the start would have nothing it could send.
    manager->OnSignedIn();
    manager->OnAchievementsLoaded(ScriptRuntime::New<System::Collections::Generic::List<AchievementProgress>>());
    RunSeconds(1.0);
    EXPECT_EQ(CountOf(backend->calls, "report bridge 30"), 1) << "the loop's first flush, a second after its start";

    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 40.0f), 0);
    // Set by hand because the 40 just reported went out directly; a waiting value is needed to
    // show that no flush follows the destruction.
    First(manager)->pending = 60.0f; // as a report queued while the load ran
    Ref<QuarnEngine::GameObject> holder = manager->get_gameObject();
    QuarnEngine::Object::DestroyImmediate(holder);
    EXPECT_EQ(backend->calls.back(), "disconnect");
    EXPECT_TRUE(manager->shutDown);
    // Four seconds is longer than the three between two flushes, so a loop still running would
    // have sent the 60 by now.
    RunSeconds(4.0);
    EXPECT_EQ(CountOf(backend->calls, "report bridge 60"), 0) << "no loop after the manager";
}

TEST_F(GamersNetworkTest, TwoSignInReportsLoadOnceAndTellOnce)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>();
    int signIns = 0;
    manager->onSignedIn = System::Action<>::FromLambda([&signIns] { ++signIns; });
    ASSERT_EQ(manager->ConnectBackend(), 0);
    // Invoked through the callbacks record, the way a back end reports, rather than by calling the
    // manager's method. The second report finds the player already signed in and neither loads nor
    // tells again.
    manager->callbacks->signedIn->Invoke();
    manager->callbacks->signedIn->Invoke();
    EXPECT_EQ(signIns, 1);
    EXPECT_EQ(CountOf(BackendOf(manager)->calls, "load"), 1);
    // The recording back end only notes the load request and never answers it, so the state stays
    // at loading.
    EXPECT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoading);
}

TEST_F(GamersNetworkTest, TheSimulationSignsInAfterItsDelayLoadsNothingAndConfirmsAtOnce)
{
    Ref<TestGamersNetwork> manager = MakeManager<GamersNetworkSimulation>({"bridge"});
    Ref<GamersNetworkSimulation> simulation = manager->GetComponent<GamersNetworkSimulation>();
    // The delay is used twice, one after the other: sign-in comes about 0.5 s after the connect,
    // and the end of the load about 0.5 s after the sign-in. It is set before the connect so that
    // the first wait already uses it.
    simulation->delay = 0.5f;
    int ready = 0;
    manager->add_AchievementsReady(System::Action<>::FromLambda([&ready] { ++ready; }));
    EXPECT_EQ(manager->ConnectBackend(), 0);
    EXPECT_FALSE(manager->get_SignedIn());
    RunSeconds(0.5);
    EXPECT_TRUE(manager->get_SignedIn());
    // The load's own wait has only just begun at this point, which separates the two steps.
    EXPECT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoading);
    RunSeconds(0.5);
    EXPECT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoaded);
    EXPECT_EQ(ready, 1);
    EXPECT_FLOAT_EQ(First(manager)->confirmed, -1.0f) << "no progress loaded";

    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 20.0f), 0);
    // No frame runs between the report and this check, so the confirmation has to arrive within
    // the call itself. The same holds for the score below, whose leaderboard was made from the
    // same id as the achievement.
    EXPECT_FLOAT_EQ(First(manager)->confirmed, 20.0f);
    EXPECT_EQ(GamersNetwork::ReportScore(Text("bridge"), 1200), 0);
    EXPECT_EQ((*manager->leaderboards)[0]->confirmed, 1200);
    EXPECT_EQ(GamersNetwork::ShowAchievementsUI(), 0);
    simulation->Disconnect();
    // Disconnecting the simulation directly, without going through the manager, still reaches the
    // manager as a sign-out.
    EXPECT_FALSE(manager->get_SignedIn());
}

TEST_F(GamersNetworkTest, ThePeriodicActionRunsOnceASecondOfRealTimeWhileTheGameIsPaused)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>();
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    // At scale 0 game time stands still, so an action counted in game time would never tick in
    // this test.
    QuarnEngine::Time::set_timeScale(0.0f);
    backend->StartTicking();
    // At 60 frames a second, 59 frames are about 0.98 s, just short of the first tick. Two more
    // make 61 frames, about 1.02 s, and one tick; 120 more make 181 frames, about 3.02 s, and
    // three ticks. The odd frame keeps each check clear of the exact second.
    RunFrames(59);
    EXPECT_EQ(backend->ticks, 0) << "the first one a second after the start";
    RunFrames(2);
    EXPECT_EQ(backend->ticks, 1);
    RunFrames(120);
    EXPECT_EQ(backend->ticks, 3);
}

TEST_F(GamersNetworkTest, TheUnsupportedBackendAnswersNotAvailableOnceConnected)
{
    Ref<TestGamersNetwork> manager = MakeManager<GamersNetworkUnsupportedImplementation>();
    ASSERT_EQ(manager->ConnectBackend(), 0);
    // 3 is the not-available answer. It comes from the back end here, since the connect itself
    // succeeded.
    EXPECT_EQ(GamersNetwork::ShowAchievementsUI(), 3);
    EXPECT_EQ(GamersNetwork::ResetAchievements(), 3);
    EXPECT_TRUE(GamersNetwork::GetFeatures()->playerIdentity);
    // Spaces and tabs at both ends are removed.
    EXPECT_EQ(GamersNetworkUnsupportedImplementation::NormalizeId(Text("  id \t"))->ToUtf8(), "id");
}

TEST_F(GamersNetworkTest, LowerProgressIsNotSentAndReturnsZero)
{
    Ref<TestGamersNetwork> manager = MakeLoaded();
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 0);
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 40.0f), 0);
    // The whole list is compared, so a report of 40 in any form would show. The lower value counts
    // as success because the higher one already covers it.
    EXPECT_EQ(BackendOf(manager)->calls, (Calls{"connect", "load", "report bridge 50"}));
    EXPECT_FLOAT_EQ(First(manager)->get_Progress(), 50.0f) << "in flight";
}

TEST_F(GamersNetworkTest, AReportBeforeTheLoadIsPendingAndTheLoopSendsItUnlessTheLoadedProgressIsAsHigh)
{
    struct Case
    {
        float loaded;
        bool sent;
    };
    // The waiting 50 goes out only if it is strictly higher than what was loaded: 49 still sends
    // it, 50 does not.
    const Case cases[] = {{30.0f, true}, {49.0f, true}, {50.0f, false}, {60.0f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.loaded);
        Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>({"bridge"});
        RunFrames(1);
        GamersNetwork::Connect();
        manager->OnSignedIn(); // loading
        EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 0);
        EXPECT_FLOAT_EQ(First(manager)->pending, 50.0f);
        EXPECT_FLOAT_EQ(First(manager)->get_Progress(), 50.0f) << "shown";
        auto loaded = ScriptRuntime::New<System::Collections::Generic::List<AchievementProgress>>();
        Ref<AchievementProgress> item = ScriptRuntime::New<AchievementProgress>();
        // The loaded item finds its entry by the platform's identifier, which for these entries is
        // the same text as the id.
        item->platformId = Text("bridge");
        item->percent = c.loaded;
        loaded->Add(item);
        manager->OnAchievementsLoaded(loaded);
        EXPECT_FLOAT_EQ(First(manager)->confirmed, c.loaded);
        RunSeconds(1.0);
        EXPECT_EQ(CountOf(BackendOf(manager)->calls, "report bridge 50"), c.sent ? 1 : 0);
        // Sending empties the pending value to -1. A value that was not sent stays in place, at
        // 50, and is passed over by the flush.
        EXPECT_FLOAT_EQ(First(manager)->pending, c.sent ? -1.0f : 50.0f);
        // The static calls name no manager, so each round removes its own before the next round
        // makes another.
        QuarnEngine::Object::DestroyImmediate(manager->get_gameObject());
    }
}

TEST_F(GamersNetworkTest, AFailedReportWhileSignedInIsSentAgainAtTheLoopsNextTick)
{
    Ref<TestGamersNetwork> manager = MakeLoaded();
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    // Puts the first flush behind, so that the next one is a full three seconds away and the
    // report below cannot be picked up early.
    RunSeconds(1.0); // the loop's first flush: nothing pending
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 0);
    // The failure moves the value from in flight back to pending, where the loop finds it; it is
    // not sent again at once.
    manager->callbacks->achievementReportFailed->Invoke(Text("bridge").Get());
    EXPECT_FLOAT_EQ(First(manager)->pending, 50.0f);
    EXPECT_FLOAT_EQ(First(manager)->inFlight, -1.0f);
    // The 2.5 s and then 0.6 s lie on either side of the next flush, three seconds after the
    // first. The one line counted before it is the direct send.
    RunSeconds(2.5);
    EXPECT_EQ(CountOf(backend->calls, "report bridge 50"), 1) << "not before the third tick";
    RunSeconds(0.6);
    EXPECT_EQ(CountOf(backend->calls, "report bridge 50"), 2);

    // The failure handling asks the platform's state at the moment of the failure. The resend has
    // left 50 in flight, and without a signed-in player that value is not put back to pending.
    backend->platformSignedIn = false;
    manager->callbacks->achievementReportFailed->Invoke(Text("bridge").Get());
    EXPECT_FLOAT_EQ(First(manager)->pending, -1.0f) << "signed out: dropped";
}

TEST_F(GamersNetworkTest, AFailedResetLeavesTheEntriesAndASuccessfulOneClearsThem)
{
    Ref<TestGamersNetwork> manager = MakeLoaded();
    Ref<RecordingNetworkBackend> backend = BackendOf(manager);
    // Written straight into the entry, so that there is progress to lose without a report and a
    // confirmation first.
    First(manager)->confirmed = 40.0f;
    backend->resetResult = 5;
    EXPECT_EQ(GamersNetwork::ResetAchievements(), 5) << "passed on";
    EXPECT_FLOAT_EQ(First(manager)->confirmed, 40.0f);
    backend->resetResult = 0;
    EXPECT_EQ(GamersNetwork::ResetAchievements(), 0);
    EXPECT_FLOAT_EQ(First(manager)->confirmed, -1.0f);
}

TEST_F(GamersNetworkTest, ScoresAndProgressAnswerWithoutABackendOrSwitchedOff)
{
    Ref<TestGamersNetwork> manager = MakeManager<RecordingNetworkBackend>({"bridge"});
    // Nothing has connected yet: a score answers 3 and progress answers 1, and only progress
    // leaves a trace in its entry.
    EXPECT_EQ(GamersNetwork::ReportScore(Text("bridge"), 10), 3) << "no back end";
    First(manager)->confirmed = 20.0f;
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 50.0f), 1);
    EXPECT_FLOAT_EQ(First(manager)->get_Progress(), 50.0f) << "the shown progress follows";
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 30.0f), 1);
    EXPECT_FLOAT_EQ(First(manager)->get_Progress(), 50.0f) << "and keeps the higher value";

    manager->disabled = true;
    // Switched off, a connect answers success yet makes no back end, and a score then answers 1
    // instead of the 3 from before.
    EXPECT_EQ(manager->ConnectBackend(), 0);
    EXPECT_FALSE(manager->get_Backend()) << "switched off: no back end";
    EXPECT_EQ(GamersNetwork::ReportScore(Text("bridge"), 10), 1);
    // The component has been on the object all along, so an empty list shows that neither the
    // reports nor the switched-off connect touched it.
    EXPECT_TRUE(BackendOf(manager)->calls.empty());
}
} // namespace GamersNetworkTestsCpp
} // namespace TrackingTests

// The platform's back end over the game-service plug-in stand-in: the join of descriptions and
// achievements (also when the descriptions come last), the retries of empty answers, a player with no
// progress, repeated sign-in notifications, the sign-in check while signed in, report notifications
// mapped back to the entries, and progress that outlives the run through the stand-in's store.
#include "Libraries/Tracking/Tests/GamersNetworkFixture.h"
#include "StandIns/GameCenterPlugin/GameCenterPlugin.h"
#include "StandIns/GameCenterPlugin/GameCenterPluginSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace TrackingTests
{
namespace GameCenterImplementationTestsCpp
{
using namespace OstrevanTracking;

constexpr const char* kPlayer = "G:1";

int CountOfRequest(const std::string& request)
{
    const std::vector<std::string>& requests = GetGameCenterPluginRequests();
    return static_cast<int>(std::count(requests.begin(), requests.end(), request));
}

class GameCenterImplementationTest : public GamersNetworkFixture
{
public:
    static GameCenterPluginSettings Player()
    {
        GameCenterPluginSettings settings;
        settings.playerId = kPlayer;
        settings.playerAlias = "Ada";
        settings.achievements = {{"bridge", "Bridge builder"}, {"arch", "Arch"}};
        return settings;
    }
    // A manager over the platform's back end whose progress loads get counted; connected.
    Ref<TestGamersNetwork> Connect()
    {
        Ref<TestGamersNetwork> manager = MakeManager<GameCenterImplementation>({"bridge", "arch"});
        manager->add_AchievementsReady(System::Action<>::FromLambda([this] { ++m_Deliveries; }));
        EXPECT_EQ(manager->ConnectBackend(), 0);
        return manager;
    }
    static Ref<GameCenterImplementation> BackendOf(const Ref<TestGamersNetwork>& manager)
    {
        return manager->GetComponent<GameCenterImplementation>();
    }

    int m_Deliveries = 0;
};

TEST_F(GameCenterImplementationTest, DescriptionsArrivingAfterTheAchievementsDeliverOnArrivalWithoutAskingAgain)
{
    GameCenterPluginSettings settings = Player();
    settings.holdAnswers = true;
    SetGameCenterPluginSettings(settings);
    StoreGameCenterProgress(kPlayer, "bridge", 40.0f);
    Ref<TestGamersNetwork> manager = Connect();
    EXPECT_TRUE(IsGameCenterLoginScreenAllowed());
    ReleaseGameCenterPluginAnswers();
    RunFrames(1);
    ASSERT_TRUE(manager->get_SignedIn());
    EXPECT_EQ(GetGameCenterPluginRequests(), (std::vector<std::string>{"authenticate", "load metadata"}));

    GameCenterPluginGetAchievements(); // the player's achievements come first
    ReleaseGameCenterPluginAnswers(GameCenterNotifications::kAchievementsDidLoad);
    RunFrames(1);
    EXPECT_EQ(m_Deliveries, 0) << "the descriptions are missing";
    EXPECT_TRUE(BackendOf(manager)->achievementsLoaded);
    ReleaseGameCenterPluginAnswers();
    RunFrames(1);

    EXPECT_EQ(m_Deliveries, 1);
    EXPECT_EQ(CountOfRequest("load achievements"), 1) << "no second request";
    Ref<GamersNetworkAchievement> bridge = (*manager->achievements)[0];
    EXPECT_FLOAT_EQ(bridge->confirmed, 40.0f);
    EXPECT_EQ(ScriptRuntime::As<System::String>(bridge->get_Extra())->ToUtf8(), "Bridge builder");
    EXPECT_FLOAT_EQ((*manager->achievements)[1]->confirmed, 0.0f) << "described, no progress";
    EXPECT_FALSE(BackendOf(manager)->metadataLoaded) << "the load's map is reset";
}

TEST_F(GameCenterImplementationTest, EmptyAchievementAnswersAreAskedAgainASecondApartUpToSevenTimes)
{
    struct Case
    {
        const char* what;
        int emptyAnswers;
        bool stored;
        int requests;
        int32_t retriesLeft;
        float confirmed;
    };
    const Case cases[] = {
        {"three empty answers, then the progress", 3, true, 4, 4, 40.0f},
        {"a player with no progress at all", 0, false, 8, 0, 0.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GameCenterPluginSettings settings = Player();
        settings.emptyAchievementAnswers = c.emptyAnswers;
        ResetGameCenterPluginSettings();
        std::remove(GetGameCenterStorePath().c_str()); // nothing from the case before
        SetGameCenterPluginSettings(settings);
        if (c.stored)
            StoreGameCenterProgress(kPlayer, "bridge", 40.0f);
        m_Deliveries = 0;
        Ref<TestGamersNetwork> manager = Connect();
        RunSeconds(10.0);

        EXPECT_EQ(CountOfRequest("load achievements"), c.requests);
        EXPECT_EQ(m_Deliveries, 1);
        EXPECT_EQ(BackendOf(manager)->retriesLeft, c.retriesLeft);
        EXPECT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoaded);
        EXPECT_FLOAT_EQ((*manager->achievements)[0]->confirmed, c.confirmed);
        QuarnEngine::Object::DestroyImmediate(manager->get_gameObject());
        OstrevanTracking::GameCenterPluginReceiver::ResetForTests();
    }
}

TEST_F(GameCenterImplementationTest, TwoAuthenticationNotificationsSignInOnce)
{
    SetGameCenterPluginSettings(Player());
    Ref<TestGamersNetwork> manager = Connect();
    GameCenterPluginAuthenticateLocalPlayer();
    RunFrames(1);
    EXPECT_TRUE(manager->get_SignedIn());
    EXPECT_EQ(CountLogged("Game service: signed in"), 1) << "the manager heard one sign-in";
    EXPECT_EQ(CountLogged("Game Center: the local player is signed in already"), 1);

    Ref<GamersNetworkPlayerIdentity> identity;
    EXPECT_EQ(GamersNetwork::GetPlayerIdentity(ScriptRuntime::Out(identity)), 0);
    EXPECT_EQ(identity->playerId->ToUtf8(), kPlayer);
    EXPECT_EQ(identity->playerAlias->ToUtf8(), "Ada");
    PostGameCenterPlayerLogOut();
    RunFrames(1);
    EXPECT_FALSE(manager->get_SignedIn());
}

TEST_F(GameCenterImplementationTest, TheSignInCheckWhileSignedInStopsAtItsFirstLookTwoSecondsOn)
{
    GameCenterPluginSettings settings = Player();
    settings.holdAnswers = true;
    SetGameCenterPluginSettings(settings);
    Ref<TestGamersNetwork> manager = Connect();
    ReleaseGameCenterPluginAnswers(GameCenterNotifications::kPlayerDidAuthenticate);
    RunFrames(1);
    ASSERT_TRUE(manager->get_SignedIn());
    EXPECT_EQ(GamersNetwork::RefreshSignIn(), 0);
    RunSeconds(2.0);

    // Signed out, then the platform signs the player in without telling: a poll still running would
    // find the player at its next look.
    PostGameCenterPlayerLogOut();
    ReleaseGameCenterPluginAnswers(GameCenterNotifications::kPlayerDidLogOut);
    RunFrames(1);
    GameCenterPluginAuthenticateLocalPlayer();
    RunSeconds(4.5);
    EXPECT_FALSE(manager->get_SignedIn());

    EXPECT_EQ(GamersNetwork::RefreshSignIn(), 0);
    RunSeconds(2.0);
    EXPECT_TRUE(manager->get_SignedIn()) << "a new check finds the player";
}

TEST_F(GameCenterImplementationTest, ReportNotificationsReachTheEntriesByPlatformIdentifier)
{
    GameCenterPluginSettings settings = Player();
    settings.failingReports = {"arch"};
    SetGameCenterPluginSettings(settings);
    StoreGameCenterProgress(kPlayer, "bridge", 10.0f); // some progress: the load is not retried
    Ref<TestGamersNetwork> manager = Connect();
    RunFrames(1);
    ASSERT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoaded);
    (*manager->achievements)[1]->platformIds->set_Item(Text("GameCenter"), Text("arch")); // the game id differs
    (*manager->achievements)[1]->id = Text("the arch");
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 60.0f), 0);
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("the arch"), 20.0f), 0);
    EXPECT_EQ(GamersNetwork::ReportScore(Text("bridge"), 900), 0);
    RunFrames(1);
    EXPECT_FLOAT_EQ((*manager->achievements)[0]->confirmed, 60.0f);
    EXPECT_FLOAT_EQ((*manager->achievements)[1]->pending, 20.0f) << "failed while signed in: queued again";
    EXPECT_EQ((*manager->leaderboards)[0]->confirmed, 900);

    (*manager->achievements)[0]->platformIds->Clear();
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 70.0f), 1) << "no identifier for this service";
}

TEST_F(GameCenterImplementationTest, ProgressReportedInOneRunIsThePlayersProgressInTheNext)
{
    SetGameCenterPluginSettings(Player());
    StoreGameCenterProgress(kPlayer, "arch", 5.0f); // some progress: the load is not retried
    Ref<TestGamersNetwork> manager = Connect();
    RunFrames(1);
    ASSERT_EQ(manager->get_AchievementLoadState(), AchievementLoadStates::kLoaded);
    EXPECT_EQ(GamersNetwork::ReportProgress(Text("bridge"), 60.0f), 0);
    RunFrames(1);
    QuarnEngine::Object::DestroyImmediate(manager->get_gameObject());
    OstrevanTracking::GameCenterPluginReceiver::ResetForTests();

    SetGameCenterPluginSettings(Player()); // the next run reads the store from its file
    Ref<TestGamersNetwork> next = Connect();
    RunFrames(1);
    EXPECT_FLOAT_EQ((*next->achievements)[0]->confirmed, 60.0f);
}
} // namespace GameCenterImplementationTestsCpp
} // namespace TrackingTests

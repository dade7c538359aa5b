// The achievement reporter over the statistics store and the simulated game service (which confirms a
// report at once): complete progress goes out at once and as 100 percent at most, partial progress waits
// (one entry per achievement, the latest value) until a reporting scene, the session counter's
// achievement only once it is positive, an unknown achievement is logged, and a reporter that starts
// before the sign-in reports everything at the sign-in.
#include "Game/Menus/Achievements/AchievementReporter.h"
#include "Game/Menus/PlatformServices/GamePlatformServices.h"
#include "Game/Saves/ArrivalStatistics.h"
#include "Game/Saves/StatisticsStore.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Libraries/Tracking/GamersNetworkBackends.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
namespace AchievementReporterTests
{
using Brenvik::AchievementReporter;
using Brenvik::GamePlatformServices;
using Brenvik::StatisticId;
using Brenvik::StatisticsStore;
using OstrevanTracking::GamersNetworkAchievement;
using OstrevanTracking::GamersNetworkSimulation;

constexpr const char* kWorld1 = "world_1";
constexpr const char* kWorld2 = "world_2";

// Each test builds its parts in order: SetUp makes the store, MakeService the service, then SignIn
// and MakeReporter. All tests but one sign in before the reporter exists; the one that swaps them
// checks the late sign-in.
class AchievementReporterTest : public MenuSceneFixture
{
public:
    // Frames past the simulation's sign-in and empty load (one second each).
    static constexpr int kSignInFrames = 150;

    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        m_Store = Make("statistics")->AddComponent<StatisticsStore>();
    }
    // The service with every achievement of the reporter but those left out.
    void MakeService(std::vector<std::string> leftOut = {})
    {
        Ref<QuarnEngine::GameObject> go = Make("services");
        // Kept inactive until the simulation is added, so the service wakes with its flag and
        // achievement list already filled.
        go->SetActive(false);
        m_Service = go->AddComponent<GamePlatformServices>();
        m_Service->forceSimulation = true;
        for (int32_t rule = 0; rule < AchievementReporter::kAchievementCount; ++rule)
        {
            // The ids come from the reporter's own rules, so the service knows exactly what can be
            // reported, less the ids left out.
            Ref<System::String> id = AchievementReporter::AchievementId(rule);
            if (std::find(leftOut.begin(), leftOut.end(), id->ToUtf8()) != leftOut.end())
                continue;
            Ref<GamersNetworkAchievement> achievement = ScriptRuntime::New<GamersNetworkAchievement>();
            achievement->id = id;
            m_Service->achievements->Add(achievement);
        }
        go->AddComponent<GamersNetworkSimulation>();
        go->SetActive(true);
    }
    void SignIn()
    {
        // A failed ASSERT leaves only this helper; the calling test runs on, with the failure
        // recorded.
        ASSERT_EQ(m_Service->ConnectBackend(), 0);
        RunFrames(kSignInFrames);
        ASSERT_TRUE(m_Service->IsSignedIn());
    }
    void MakeReporter()
    {
        // The tests make the service before this, since the reporter needs something to report to.
        // The two frames let the component start before the test goes on.
        m_Reporter = Make("reporter")->AddComponent<AchievementReporter>();
        RunFrames(2);
    }
    Ref<GamersNetworkAchievement> Find(const char* id)
    {
        for (int32_t i = 0; i < m_Service->achievements->Count(); ++i)
            if ((*m_Service->achievements)[i]->id->ToUtf8() == id)
                return (*m_Service->achievements)[i];
        ADD_FAILURE() << "no achievement " << id;
        // An empty achievement instead of null lets the caller read its fields; the test has
        // already failed by then.
        return ScriptRuntime::New<GamersNetworkAchievement>();
    }
    float Confirmed(const char* id) { return Find(id)->confirmed; }
    // Waiting in the service, in flight or confirmed.
    float Progress(const char* id) { return Find(id)->get_Progress(); }
    // The pending entries, in order.
    std::vector<std::pair<std::string, float>> Pending()
    {
        std::vector<std::pair<std::string, float>> entries;
        for (int32_t i = 0; i < m_Reporter->pending->Count(); ++i)
            entries.emplace_back((*m_Reporter->pending)[i]->id->ToUtf8(), (*m_Reporter->pending)[i]->progress);
        return entries;
    }
    float PendingOf(const char* id)
    {
        for (const auto& [name, progress] : Pending())
            if (name == id)
                return progress;
        // Means no entry. It must differ from 0, which a waiting entry can hold, as the first test
        // shows for the second world.
        return -99.0f;
    }

    Ref<StatisticsStore> m_Store;
    Ref<GamePlatformServices> m_Service;
    Ref<AchievementReporter> m_Reporter;
};

TEST_F(AchievementReporterTest, CompleteProgressGoesOutAtOncePartialProgressWaitsWithItsLatestValue)
{
    MakeService();
    SignIn();
    // One short of the ten needed, so the next arrival is the one that completes the first world.
    m_Store->Set(StatisticId::kCount3, 9);
    MakeReporter();
    // Drops whatever the start left waiting, so the entries read below come from the changes that
    // follow.
    m_Reporter->pending->Clear();

    m_Store->Set(StatisticId::kCount3, 10);
    EXPECT_FLOAT_EQ(Confirmed(kWorld1), 100.0f) << "10 of 10 completes at once";
    EXPECT_FLOAT_EQ(Confirmed(kWorld2), -1.0f) << "nothing sent for the next world";
    // The next world has an entry although its progress is still 0; it waits like other partial
    // progress.
    EXPECT_FLOAT_EQ(PendingOf(kWorld2), 0.0f);

    // Two values in a row for the same statistic: the second must replace the first in each entry,
    // so stars_20 holds 12 / 20 = 0.6 and not 5 / 20 = 0.25.
    m_Store->Set(StatisticId::kCount7, 5);
    m_Store->Set(StatisticId::kCount7, 12);
    int stars = 0;
    // A rfind from position 0 matches only at the start of the name. If the second value had added
    // entries instead of replacing them, the count would be 6.
    for (const auto& [name, progress] : Pending())
        stars += name.rfind("stars_", 0) == 0 ? 1 : 0;
    EXPECT_EQ(stars, 3) << "one entry for each of the three";
    EXPECT_FLOAT_EQ(PendingOf("stars_20"), 12.0f / 20.0f);
    EXPECT_FLOAT_EQ(PendingOf("stars_60"), 12.0f / 60.0f);
    EXPECT_FLOAT_EQ(Confirmed("stars_20"), -1.0f);

    // With false the active scene decides, and this one keeps the entries; with true they go out
    // whatever the scene.
    m_Reporter->FlushPending(false);
    EXPECT_FALSE(Pending().empty()) << "the active scene is not a reporting scene";
    m_Reporter->FlushPending(true);
    EXPECT_TRUE(Pending().empty());
    // Pending entries hold fractions and the service holds percents: 0.6 becomes 60, and 12 / 60 =
    // 0.2 becomes 20.
    EXPECT_FLOAT_EQ(Confirmed("stars_20"), 60.0f);
    EXPECT_FLOAT_EQ(Confirmed("stars_60"), 20.0f);
}

TEST_F(AchievementReporterTest, ProgressIsReportedAsAPercentOfAtMostOneHundred)
{
    MakeService();
    SignIn();
    MakeReporter();
    struct Case
    {
        StatisticId statistic;
        int32_t value;
        const char* id;
        float percent;
    };
    // The vehicles row goes past its goal: 7000 of 5000 would be 140 percent and has to arrive as
    // 100.
    const Case cases[] = {
        {StatisticId::kCount4, 30, "bridge_builder_1", 100.0f},
        {StatisticId::kCount10, 1, "shared_1", 100.0f},
        {StatisticId::kCount1, 7000, "vehicles_5000", 100.0f},
        {StatisticId::kCount14, 10, "bounces_10", 100.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        m_Store->Set(c.statistic, c.value);
        // No frame runs between the change and this check, so it also shows that complete progress
        // does not wait for the service's loop.
        EXPECT_FLOAT_EQ(Confirmed(c.id), c.percent);
    }
}

TEST_F(AchievementReporterTest, TheSessionAchievementWaitsForAPositiveCounter)
{
    MakeService();
    SignIn();
    MakeReporter();
    m_Store->Set(StatisticId::kSession, -1);
    EXPECT_FLOAT_EQ(Confirmed("first_session"), -1.0f);
    // Reports every rule again without a change in the store, a second path that has to keep the
    // same condition on the counter.
    m_Reporter->RaiseAll();
    EXPECT_FLOAT_EQ(Confirmed("first_session"), -1.0f) << "raising everything leaves it out too";
    m_Store->Set(StatisticId::kSession, 1);
    EXPECT_FLOAT_EQ(Confirmed("first_session"), 100.0f);
}

TEST_F(AchievementReporterTest, AnUnknownAchievementIsLoggedAndACompleteOneIsLeftAlone)
{
    // The reporter still has its rule for this world; only the service does not know the id.
    MakeService({kWorld1});
    SignIn();
    MakeReporter();
    // Cleared after the start, so the error counted below can only come from the change that
    // follows.
    m_Log.Clear();
    m_Store->Set(StatisticId::kCount3, 10);
    EXPECT_TRUE(m_Log.HasEntryContaining((std::string(AchievementReporter::kUnknownText) + kWorld1).c_str()));
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1) << "one error for the unknown achievement";

    m_Store->Set(StatisticId::kCount5, 40);
    ASSERT_FLOAT_EQ(Confirmed("bridge_builder_2"), 100.0f);
    // Emptied first, so an entry found afterwards could only come from the direct report of one
    // half, which would otherwise wait as partial progress.
    m_Reporter->pending->Clear();
    m_Reporter->ReportProgress(AchievementReporter::AchievementId(1), 0.5f);
    EXPECT_TRUE(Pending().empty()) << "no pending entry for a complete achievement";
}

TEST_F(AchievementReporterTest, AReporterStartedBeforeTheSignInReportsEverythingAtTheSignIn)
{
    MakeService();
    // Both values are set before the reporter exists, so no change event can bring them to it; it
    // has to read them from the store.
    m_Store->Set(StatisticId::kCount6, 25);
    m_Store->Set(StatisticId::kCount2, 50);
    MakeReporter();
    // At -1 nothing is waiting in the service, in flight or confirmed.
    EXPECT_FLOAT_EQ(Progress("bridge_builder_3"), -1.0f);
    SignIn();
    EXPECT_FLOAT_EQ(Progress("bridge_builder_3"), 100.0f) << "reported at the sign-in, sent by the service's loop";
    // 50 of 100 is partial, so it stays with the reporter while the complete achievement goes out.
    EXPECT_FLOAT_EQ(PendingOf("levels_100"), 0.5f);
    // A loaded scene gives the reporter an occasion to send what waits, but only a reporting scene
    // lets it.
    RaiseSceneLoaded();
    EXPECT_FALSE(Pending().empty()) << "the test scene is no reporting scene";
}

TEST_F(AchievementReporterTest, ArrivalsCountTowardsTheVehicleAchievements)
{
    MakeService();
    SignIn();
    MakeReporter();
    Ref<Brenvik::ArrivalStatistics> arrivals = Make("arrivals")->AddComponent<Brenvik::ArrivalStatistics>();
    // Goes the whole way from the arrivals through the store's counter to the reporter, with no
    // direct Set in the test.
    arrivals->AddArrivals(4);
    EXPECT_EQ(m_Store->Get(StatisticId::kCount1), 4);
    EXPECT_FLOAT_EQ(PendingOf("vehicles_1000"), 4.0f / 1000.0f);
    m_Reporter->FlushPending(true);
    // 4 of 1000 is 0.004, so 0.4 percent; 4 of 5000 is 0.0008, so 0.08 percent. Small progress is
    // not rounded to whole percents.
    EXPECT_FLOAT_EQ(Confirmed("vehicles_1000"), 0.4f);
    EXPECT_FLOAT_EQ(Confirmed("vehicles_5000"), 0.08f);
}
} // namespace AchievementReporterTests
} // namespace GameTests

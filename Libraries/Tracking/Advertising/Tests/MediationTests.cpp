// The mediator: trial order under both modes, the first-launch hold, the no-candidate message and the
// reward clock; and the adapter's cool-downs, rewarded fallback and request memory.
#include "Libraries/Tracking/Advertising/Tests/AdvertisingFixture.h"
#include "ScriptAPI/Core/Time.h"

#include <gtest/gtest.h>

namespace AdvertisingTests
{
namespace
{
using OstrevanTracking::AdMediator;
using OstrevanTracking::AdNetworkAdapter;
using Journal = std::vector<std::string>;

// Format numbers index the placement list given to MakeProvider: in {nullptr, nullptr, "f2"} only
// format 2 has a placement, so Show(2) reaches f2.
class MediationTest : public AdvertisingFixture
{
};

// One trial mode and what it must produce at each step. A journal field holds only the entries
// made since the previous TakeJournal.
struct TrialCase
{
    const char* name;
    int32_t trialMode;
    Journal afterShow;
    Journal afterFirstFailure;
    Journal afterStaleFailure;
    int adFailedEvents;
};

TEST_F(MediationTest, TriesProvidersInTurnOrAllAtOnce)
{
    // In the waterfall the first failure moves the trial on to s2, and AdFailed stays at 0 because
    // the second provider has not failed. All at once, both shows are made up front, so a failure
    // starts nothing new but raises AdFailed each time: two failures, two events.
    const TrialCase cases[] = {
        {"waterfall", 1, {"first: show f2"}, {"second: show s2"}, {}, 0},
        {"all at once", 0, {"first: show f2", "second: show s2"}, {}, {}, 2},
    };
    for (const TrialCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<RecordingAdProvider> first = MakeProvider("first", {nullptr, nullptr, "f2"});
        Ref<RecordingAdProvider> second = MakeProvider("second", {nullptr, nullptr, "s2"});
        MakeMediator({{2, first}, {2, second}}, c.trialMode);
        int adFailed = 0;
        // The handler holds a reference to a local of this pass, so it must not be called once the
        // pass is over.
        AdMediator::add_AdFailed(
            OstrevanTracking::AdAdapterHandler::FromLambda([&adFailed](AdNetworkAdapter*) { ++adFailed; }));
        AdMediator::Show(2);
        EXPECT_EQ(TakeJournal(), c.afterShow);
        first->RaiseInterstitialFailed(AdNetworkAdapter::kNoFormat);
        EXPECT_EQ(TakeJournal(), c.afterFirstFailure);
        // The same provider fails again after the waterfall has moved past it. This stale report
        // must neither show s2 a second time nor count as a failure of the whole trial.
        first->RaiseInterstitialFailed(AdNetworkAdapter::kNoFormat);
        EXPECT_EQ(TakeJournal(), c.afterStaleFailure);
        EXPECT_EQ(adFailed, c.adFailedEvents);
        ResetBetweenCases();
    }
}

TEST_F(MediationTest, HoldsFormatOneOnTheFirstLaunchOnly)
{
    Ref<RecordingAdProvider> provider = MakeProvider("only", {nullptr, "p1"});
    Ref<PlannedAdMediator> firstRun = MakeMediator({{1, provider}});
    EXPECT_TRUE(firstRun->isFirstLaunch);
    AdMediator::Show(1);
    EXPECT_EQ(TakeJournal(), Journal{});
    EXPECT_EQ(CountLogged(AdMediator::kFirstLaunchText), 1);

    // The first mediator has to be gone before the next one is made, so that the second stands for
    // a new run and finds the first launch already recorded.
    QuarnEngine::Object::DestroyImmediate(firstRun->get_gameObject());
    Ref<PlannedAdMediator> laterRun = MakeMediator({{1, provider}});
    EXPECT_FALSE(laterRun->isFirstLaunch);
    AdMediator::Show(1);
    EXPECT_EQ(TakeJournal(), Journal{"only: show p1"});
}

TEST_F(MediationTest, RewardedShowWithoutRewardedPlacementsLogsTheFormatAndFlag)
{
    Ref<RecordingAdProvider> provider = MakeProvider("plain", {nullptr, nullptr, "p2"});
    MakeMediator({{2, provider}});
    AdMediator::ShowRewarded(2);
    EXPECT_EQ(TakeJournal(), Journal{});
    // The expected line is put together as the mediator writes it: the format number 2, then the
    // rewarded flag spelled "True".
    EXPECT_EQ(CountLogged((std::string(AdMediator::kNoCandidateText) + "2" + AdMediator::kNoCandidateRewardedText + "True").c_str()), 1);
}

// -1 stands for "no reward known". Counted from the reward, the clock goes to +12.5 s, then to
// -3587.5 s, then to +3612.5 s. The last step would read 3612.5 if the reward time had survived
// the step back.
TEST_F(MediationTest, SecondsSinceLastRewardAcrossClockChanges)
{
    Ref<RecordingAdProvider> provider = MakeProvider("rewarding", {"p0"});
    MakeMediator({{0, provider}});
    EXPECT_EQ(AdMediator::SecondsSinceLastReward(), -1.0f);

    AdNetworkAdapter::RaiseRewardEarned(Text("coins"), 5, 0);
    ASSERT_EQ(AdMediator::ReceivedRewards()->Count(), 1);
    s_WallTicks += 125 * 1000000; // 12.5 s
    EXPECT_FLOAT_EQ(AdMediator::SecondsSinceLastReward(), 12.5f);

    // The LL suffix is needed: 3600 * 10000000 does not fit a 32-bit int.
    s_WallTicks -= 3600LL * 10000000; // an hour back, before the reward
    EXPECT_EQ(AdMediator::SecondsSinceLastReward(), -1.0f);
    s_WallTicks += 7200LL * 10000000;
    EXPECT_EQ(AdMediator::SecondsSinceLastReward(), -1.0f) << "the reset is kept";
}

// The reward time has to outlive the mediator that recorded it. The clock moves on between the two
// runs, so 4 s also shows that the time without a mediator is counted.
TEST_F(MediationTest, LastRewardTimeIsReadBackInTheNextRun)
{
    Ref<RecordingAdProvider> provider = MakeProvider("rewarding", {"p0"});
    Ref<PlannedAdMediator> firstRun = MakeMediator({{0, provider}});
    AdNetworkAdapter::RaiseRewardEarned(Text("coins"), 1, 0);
    QuarnEngine::Object::DestroyImmediate(firstRun->get_gameObject());

    s_WallTicks += 40 * 1000000; // 4 s
    MakeMediator({{0, provider}});
    EXPECT_FLOAT_EQ(AdMediator::SecondsSinceLastReward(), 4.0f);
}

class AdapterTest : public AdvertisingFixture
{
};

TEST_F(AdapterTest, CooldownHoldsBackOnlyAfterAShow)
{
    struct Case
    {
        double secondsAfterShow;
        bool accepted;
    };
    // Two minutes are 120 s: a second show after 100 s is refused, one after 121 s goes through.
    const Case cases[] = {{100.0, false}, {121.0, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.secondsAfterShow);
        Ref<RecordingAdProvider> provider = MakeProvider("cooling", {"p0"});
        Ref<OstrevanTracking::AdPlacement> placement = provider->GetPlacement(0);
        placement->cooldownMinutes = 2.0f;
        EXPECT_TRUE(provider->CanShow(0, 0, false)) << "never shown: never held back";
        ASSERT_TRUE(provider->ShowPlacement(0, 0));
        AdvanceRealTime(c.secondsAfterShow);
        EXPECT_EQ(provider->ShowPlacement(0, 0), c.accepted);
    }
}

TEST_F(AdapterTest, RewardedCooldownFallsBackToStandardOrNothing)
{
    struct Case
    {
        bool standardInstead;
        Journal shown;
    };
    const Case cases[] = {{true, {"fallback: show p0"}}, {false, {}}};
    for (const Case& c : cases)
    {
        Ref<RecordingAdProvider> provider = MakeProvider("fallback", {"p0"});
        Ref<OstrevanTracking::AdPlacement> placement = provider->GetPlacement(0);
        placement->allowRewarded = true;
        placement->rewardedCooldownMinutes = 5.0f;
        placement->standardInstead = c.standardInstead;
        // Both times are set by hand, so the rewarded cool-down is already running without a
        // rewarded show before it.
        placement->lastRewardedTime = 50.0f;
        placement->lastShowTime = 60.0f;
        // True in both cases, even when nothing is shown, so the journal has to tell whether an ad
        // appeared.
        EXPECT_TRUE(provider->ShowRewardedPlacement(0));
        EXPECT_EQ(TakeJournal(), c.shown);
    }
}

TEST_F(AdapterTest, RequestsEachIdOnceAndAlternateOnlySkipsOthers)
{
    Ref<RecordingAdProvider> provider = MakeProvider("requests", {"a", "b", nullptr, "a"});
    provider->GetPlacement(1)->allowRewarded = true;
    provider->GetPlacement(1)->allowAlternate = false;
    provider->RequestAll(true);
    // The null slot and the repeated "a" add no request. With true, b's standard request is
    // skipped because allowAlternate is off, but its rewarded one is still made. The outer
    // parentheses keep the macro from splitting the list at its comma.
    EXPECT_EQ(TakeJournal(), (Journal{"requests: request a", "requests: request rewarded b"}));
    provider->RequestAll(false);
    provider->RequestAll(false);
    // Only b's standard request was still open. The journal covers both calls, so the second one
    // added nothing.
    EXPECT_EQ(TakeJournal(), Journal{"requests: request b"});
}
} // namespace
} // namespace AdvertisingTests

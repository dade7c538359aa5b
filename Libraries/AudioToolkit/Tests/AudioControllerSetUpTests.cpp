// The controller component: its clock on an installed wall clock (the first step, a long gap, a stopped
// time scale), supplementary controllers that wait for the main one, share its category levels and lose to
// its entries, and the checks of audio-object prefabs.
#include "Libraries/AudioToolkit/Tests/AudioModelFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPool.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Tests/FakeLoopClock.h"
#include "ScriptAPI/Core/Time.h"
#include "StandIns/ScriptRuntime/DateTime.h"

namespace AudioToolkitTests
{
namespace
{
// One tick is 100 ns, so a step of 0.25 s adds 2,500,000 ticks to the wall clock.
constexpr int64_t kTicksPerSecond = 10000000;
int64_t s_WallTicks = 0;
// The clock source is installed as a plain function pointer, which can carry no state, so the time
// it returns lives in a file-level variable.
int64_t WallClock()
{
    return s_WallTicks;
}

} // namespace

// Runs controllers against two clocks set by hand: the wall clock behind System's UTC time and the
// frame clock behind the time manager. Frame moves both by separate amounts and updates the time
// manager, but it does not step the controller clock; a test does that through AdvanceClock or
// Update.
class AudioControllerSetUpTest : public AudioModelTest
{
protected:
    void SetUp() override
    {
        AudioModelTest::SetUp();
        m_Time = Object::Produce<TimeManager>();
        m_Time->Reset();
        SetManagerInContext(kTimeManagerSlot, m_Time);
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        // Later than the library's start reference, which an earlier test may have taken on the real clock.
        s_WallTicks = System::DateTime::TicksFromParts(2100, 1, 1, 12, 0, 0);
        m_PreviousWallClock = System::SetUtcClockSource(&WallClock);
    }
    void TearDown() override
    {
        // The previous source goes back first, so no later test is left reading the frozen time.
        System::SetUtcClockSource(m_PreviousWallClock);
        AudioModelTest::TearDown();
        // The slot is emptied before the time manager is destroyed, so the context does not point
        // at a dead object.
        SetManagerInContext(kTimeManagerSlot, nullptr);
        DestroySingleObject(m_Time);
    }
    // The wall clock moves on by seconds, and the engine's frame clock by frame seconds in one frame.
    void Frame(double seconds, double frameSeconds)
    {
        s_WallTicks += static_cast<int64_t>(seconds * kTicksPerSecond);
        // The two amounts are separate so that a test can make the clocks disagree, as with 5 s on
        // the wall and 0.05 s in the frame.
        m_Clock.Advance(frameSeconds);
        m_Time->Update();
    }

    FakeLoopClock m_Clock;
    TimeManager* m_Time = nullptr;
    System::UtcClockSource m_PreviousWallClock = nullptr;
};

TEST_F(AudioControllerSetUpTest, TheClockFollowsTheWallClockCountingALongGapAsOneFrame)
{
    // This limit decides what counts as a long gap: the 0.25 s step below stays under it and is
    // taken in full, the 5 s one does not.
    m_Time->SetMaximumDeltaTime(0.333f);
    ASSERT_EQ(QuarnEngine::Time::get_maximumDeltaTime(), 0.333f) << "the time manager the engine reads";
    EXPECT_EQ(AudioController::get_clockDelta(), -1.0) << "before the first step";
    Frame(0.02, 0.02);
    // The first step only takes the starting point. Time and delta both become 0 although 0.02 s
    // went by, and the -1 that marks a clock not yet started is gone.
    AudioController::AdvanceClock();
    EXPECT_EQ(AudioController::get_clockTime(), 0.0);
    EXPECT_EQ(AudioController::get_clockDelta(), 0.0);

    Frame(0.25, 0.25);
    AudioController::AdvanceClock();
    EXPECT_NEAR(AudioController::get_clockDelta(), 0.25, 1e-6);

    Frame(5.0, 0.05);
    // The frame's delta is read back rather than assumed to be 0.05. The total should then be 0.25
    // plus that delta, about 0.3 and not 5.25.
    const double frameDelta = QuarnEngine::Time::get_deltaTime();
    AudioController::AdvanceClock();
    EXPECT_NEAR(AudioController::get_clockDelta(), frameDelta, 1e-6) << "a gap counts as that frame";
    EXPECT_LT(AudioController::get_clockDelta(), 0.333);
    EXPECT_NEAR(AudioController::get_clockTime(), 0.25 + frameDelta, 1e-6);

    m_Time->SetTimeScale(0.0f);
    // The scaled frame delta is 0 here, but 0.1 s on the wall is below the limit, so the wall
    // clock's step is used.
    Frame(0.1, 0.1);
    EXPECT_EQ(QuarnEngine::Time::get_deltaTime(), 0.0f);
    AudioController::AdvanceClock();
    EXPECT_NEAR(AudioController::get_clockDelta(), 0.1, 1e-6) << "a stopped time scale does not hold the clock";
}

TEST_F(AudioControllerSetUpTest, TheMainControllerStartsTheClockOnceAndUpdatesIt)
{
    Frame(1.0, 0.02);
    Ref<AudioController> main = Controller("audio", {});
    // A delta of 0 rather than -1 shows that the first step has already been taken, without any
    // call to Update.
    EXPECT_EQ(AudioController::get_clockDelta(), 0.0) << "started when it became the instance";
    Ref<AudioController> extra = Controller("more audio", {}, {.supplementary = true});
    Frame(0.1, 0.1);
    // The supplementary controller updates first, with 0.1 s waiting to be counted. If it advanced
    // the clock, the next line would see 0.1.
    extra->Update();
    EXPECT_EQ(AudioController::get_clockTime(), 0.0) << "a supplementary controller keeps no time";
    main->Update();
    EXPECT_NEAR(AudioController::get_clockTime(), 0.1, 1e-6);
    EXPECT_TRUE(AudioController::trackHistory);
}

TEST_F(AudioControllerSetUpTest, ASupplementaryControllerEnabledFirstWaitsAndItsEntriesPlayAfterTheRebuild)
{
    Ref<SoundCategory> theirEffects = Category("effects", 1.0f, {Entry("shared", {ReferenceVariant("theirs")}),
                                                                  Entry("only theirs", {ReferenceVariant("x")})});
    // No main controller exists yet, so this one is put on the waiting list instead of being
    // attached.
    Ref<AudioController> extra = Controller("more audio", {theirEffects}, {.supplementary = true});
    ASSERT_TRUE(AudioController::waitingSupplementaries);
    EXPECT_EQ(AudioController::waitingSupplementaries->Count(), 1);

    Ref<SoundEntry> ours = Entry("shared", {ReferenceVariant("ours")});
    // Becoming the instance takes over the waiting controller, and with it the category "effects",
    // whose volume drops from 1.0 to 0.4.
    Ref<AudioController> main = Controller("audio", {Category("effects", 0.4f, {ours})});
    EXPECT_FALSE(AudioController::waitingSupplementaries) << "the list is dropped";
    ASSERT_TRUE(main->get_supplementaryControllers());
    EXPECT_EQ(main->get_supplementaryControllers()->Count(), 1);
    EXPECT_FALSE(main->get_entryMapReady()) << "rebuilt at the next use";
    EXPECT_FLOAT_EQ(theirEffects->volume, 0.4f) << "named like a main category: takes its volume";

    m_Log.Clear();
    // This lookup builds the map, which is when the clash over "shared" is found. The second
    // lookup reuses the map, so the warning stays at one.
    EXPECT_EQ(AudioController::GetEntry(Str("only theirs"))->entryID->ToUtf8(), "only theirs");
    EXPECT_EQ(main->LookUpEntry(Str("shared")).Get(), ours.Get()) << "the main controller's entry wins";
    EXPECT_EQ(CountLogged(LogType::Warning, "\"shared\" is taken"), 1) << "reported once, when the map is built";
    EXPECT_EQ(theirEffects->get_controller().Get(), extra.Get());

    // Disabling detaches the controller, and its entries are no longer found. The warning count
    // stays at 1, since nothing clashes any more.
    extra->set_enabled(false);
    EXPECT_EQ(main->get_supplementaryControllers()->Count(), 0);
    EXPECT_FALSE(AudioController::GetEntry(Str("only theirs")));
    EXPECT_EQ(CountLogged(LogType::Warning, "\"shared\" is taken"), 1);

    // The stray joins the list of main, the instance at this point, and not that of the fresh
    // controller made after it.
    Ref<AudioController> stray = Controller("stray audio", {}, {.supplementary = true});
    Ref<AudioController> fresh = Controller("fresh", {}, {.withDefaultPrefab = false});
    m_Log.Clear();
    main->DetachSupplementary(stray); // in the list: removed quietly
    // The fresh controller never had the stray, so only this call warns.
    fresh->DetachSupplementary(stray);
    EXPECT_EQ(CountLogged(LogType::Warning, "\"stray audio\" was never registered"), 1);
}

TEST_F(AudioControllerSetUpTest, AudioObjectPrefabsAreCheckedWhenTheMainControllerSetsUp)
{
    Controller("no prefab", {}, {.withDefaultPrefab = false});
    EXPECT_EQ(CountLogged(LogType::Error, "no default audio-object prefab"), 1);
    DestroyController(m_Controllers.back());
    // Removed from the list as well, since it is already destroyed. With the statics reset too,
    // the next controller sets up as the first one did.
    m_Controllers.pop_back();
    ResetControllerStatics();

    m_Log.Clear();
    Controller("pooled", {}, {.poolObjects = true});
    // Asking for pooling with a prefab that cannot be pooled is a warning, not an error.
    EXPECT_EQ(CountLogged(LogType::Warning, "has no PoolableObject"), 1);
    EXPECT_EQ(CountLogged(LogType::Error), 0);

    Ref<QuarnEngine::GameObject> silent = ScriptRuntime::New<QuarnEngine::GameObject>(Str("silent"));
    silent->SetActive(false);
    // The object is poolable but has no AudioObject, the reverse of the case above, so the check
    // must give the error and no warning.
    silent->AddComponent<Ostrevan::PoolableObject>();
    m_Log.Clear();
    m_Controllers.back()->CheckObjectPrefab(silent);
    EXPECT_EQ(CountLogged(LogType::Warning), 0) << "a poolable prefab is preloaded";
    EXPECT_EQ(CountLogged(LogType::Error, "\"silent\" has no AudioObject"), 1);
    // Made by hand and never given to a controller, so it is destroyed by hand.
    QuarnEngine::Object::DestroyImmediate(silent);
}
} // namespace AudioToolkitTests

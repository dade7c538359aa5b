// The run's statistics: pair streaks of repeats and back-and-forths per key, the simulated milliseconds
// of a step cut to whole ones, changes told only when a value changes, the restart when the simulation
// starts and the values kept when it stops, reports without their statistic dropped.
#include "Game/Tests/SimulationSceneFixture.h"
#include "Game/Vehicles/LevelStatisticsRecorder.h"
#include "Game/Vehicles/Statistics/CountStatistic.h"
#include "Game/Vehicles/Statistics/FloatTotalsStatistic.h"
#include "Game/Vehicles/Statistics/KeyCountStatistic.h"
#include "Game/Vehicles/Statistics/PairStreakEntry.h"
#include "Game/Vehicles/Statistics/PairStreakStatistic.h"
#include "Game/Vehicles/Statistics/SimulationTimeStatistic.h"
#include "Game/Vehicles/Statistics/StatisticKeySource.h"

#include <gtest/gtest.h>

#include <vector>

namespace GameTests
{
namespace LevelStatisticsTests
{
using namespace Brenvik;

// Change listeners of the statistics made through AddCounted all add to one counter, so the tests
// that read m_Changes add a single statistic and can put each change down to it. Google Test
// builds a new fixture for each test, so the counter starts at 0 each time.
class LevelStatisticsTest : public SimulationSceneFixture
{
public:
    // The component is put on a scene object of its own, and the listener is attached before the
    // caller gets the statistic, so no later change goes uncounted. The lambda holds the fixture
    // by pointer and ignores which source raised the change.
    template <class Statistic> Ref<Statistic> AddCounted(const char* name)
    {
        Ref<Statistic> statistic = Make(name)->AddComponent<Statistic>();
        statistic->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([this](Ostrevan::IChangeSource*) { ++m_Changes; }));
        return statistic;
    }
    Ref<System::Object> Object(const char* name) { return Make(name); }

    int32_t m_Changes = 0;
};

TEST_F(LevelStatisticsTest, PairStreaksCountRepeatsAndBackAndForthsPerKey)
{
    Ref<PairStreakStatistic> streaks = AddCounted<PairStreakStatistic>("streaks");
    const Ref<System::Object> a = Object("a"), b = Object("b"), c = Object("c"), key = Object("key");
    struct Case
    {
        // The pair recorded in this step; the numbers below are what the entry and the statistic
        // must show right after it.
        Ref<System::Object> first, second;
        int32_t repeat, alternate, maxRepeat, maxAlternate;
    };
    // The rows are one running sequence on one key, not independent cases: each expectation
    // depends on the pair before it. Row three records (b, a) after (a, b): its first equals the
    // previous second, so alternate becomes 1 and repeat falls to 0. Inserting or moving a row
    // changes the numbers of those after it.
    const std::vector<Case> cases = {
        {a, b, 0, 0, 0, 0}, // the key's first record: no previous pair
        {a, b, 1, 0, 1, 0}, // the same first again
        {b, a, 0, 1, 1, 1}, // the previous second: back
        {a, b, 0, 2, 1, 2}, // and forth
        {c, a, 0, 0, 1, 2}, // neither: both streaks end, the maxima stay
        {c, a, 1, 0, 1, 2},
    };
    // Collects the two maxima in the order of the event's arguments, repeat first, to compare with
    // the last two columns of the table.
    std::vector<std::pair<int32_t, int32_t>> heard;
    Ref<StreakMaxima> handler = StreakMaxima::FromLambda([&](int32_t r, int32_t al) { heard.emplace_back(r, al); });
    // The event belongs to the class, not to this instance, and the handler writes to a local
    // vector by reference. It has to be removed before the test ends, or a later record would
    // write through a dangling reference.
    PairStreakStatistic::add_StreaksChanged(handler);
    for (size_t i = 0; i < cases.size(); ++i)
    {
        streaks->Record(key, cases[i].first, cases[i].second);
        Ref<PairStreakEntry> entry = streaks->EntryOf(key);
        EXPECT_EQ(entry->repeat, cases[i].repeat) << "record " << i;
        EXPECT_EQ(entry->alternate, cases[i].alternate) << "record " << i;
        EXPECT_EQ(streaks->get_MaxRepeat(), cases[i].maxRepeat) << "record " << i;
        EXPECT_EQ(streaks->get_MaxAlternate(), cases[i].maxAlternate) << "record " << i;
        // The event is raised for each record, even one that leaves both maxima as they were,
        // unlike the change listeners counted in m_Changes. The assert stops the test here because
        // the next line reads the last element.
        ASSERT_EQ(heard.size(), i + 1) << "every record raises the event";
        EXPECT_EQ(heard.back(), std::make_pair(cases[i].maxRepeat, cases[i].maxAlternate));
    }
    PairStreakStatistic::remove_StreaksChanged(handler);
    // The three changes are row two (repeat maximum 0 to 1), row three (alternate maximum 0 to 1)
    // and row four (1 to 2). The last row's repeat of 1 only equals the maximum and adds nothing.
    EXPECT_EQ(m_Changes, 3) << "told only when a maximum grew";

    // A first record under a new key has no previous pair, so it must neither continue nor end the
    // streak of 1 that the last row left on the first key.
    streaks->Record(Object("other key"), a, b);
    EXPECT_EQ(streaks->EntryOf(key)->repeat, 1) << "keys keep their own streaks";
    streaks->Clear();
    EXPECT_EQ(streaks->get_MaxRepeat(), 0);
    EXPECT_EQ(streaks->get_MaxAlternate(), 0);
    // After a clear the entry itself is gone, so the lookup gives an empty reference rather than
    // an entry with zeros.
    EXPECT_FALSE(streaks->EntryOf(key));
    EXPECT_EQ(m_Changes, 3) << "the clear tells no one";
}

TEST_F(LevelStatisticsTest, KeyCountsRaiseTheMaximumOnlyWhenItGrows)
{
    Ref<KeyCountStatistic> keys = AddCounted<KeyCountStatistic>("keys");
    const Ref<System::Object> a = Object("a"), b = Object("b");
    std::vector<int32_t> heard;
    Ref<System::Action<int32_t>> handler = System::Action<int32_t>::FromLambda([&](int32_t m) { heard.push_back(m); });
    // Another event of the class with a handler that refers to a local, so it is removed again
    // right after the counting.
    KeyCountStatistic::add_MaxCountChanged(handler);
    for (const Ref<System::Object>& key : {a, a, b, b, b})
        keys->Count(key);
    KeyCountStatistic::remove_MaxCountChanged(handler);
    EXPECT_EQ(keys->CountOf(a), 2);
    EXPECT_EQ(keys->CountOf(b), 3);
    EXPECT_EQ(keys->get_MaxCount(), 3);
    // The event carries the maximum after each count, grown or not. For a, a, b, b, b the maximum
    // goes 1, 2, 2, 2, 3, since b passes a's two counts only with its third.
    EXPECT_EQ(heard, (std::vector<int32_t>{1, 2, 2, 2, 3}));
    // The change listeners hear just the growth to 1, to 2 and to 3.
    EXPECT_EQ(m_Changes, 3);
}

TEST_F(LevelStatisticsTest, ACountTellsOnlyRealChanges)
{
    Ref<CountStatistic> count = AddCounted<CountStatistic>("count");
    struct Case
    {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing; the
        // statistic is passed in.
        void (*act)(CountStatistic&);
        int32_t value, changes;
    };
    // The rows act on one statistic in turn, and changes is the running total, not the count per
    // row. "add -1" takes 3 to 2 and is the second change; the reset that follows takes 2 to 0 and
    // is the third.
    const Case cases[] = {
        {"reset at 0", [](CountStatistic& s) { s.Reset(); }, 0, 0},
        {"add 0", [](CountStatistic& s) { s.Add(0); }, 0, 0},
        {"add 3", [](CountStatistic& s) { s.Add(3); }, 3, 1},
        {"set the same", [](CountStatistic& s) { s.SetValue(3); }, 3, 1},
        {"add -1", [](CountStatistic& s) { s.Add(-1); }, 2, 2},
        {"reset", [](CountStatistic& s) { s.Reset(); }, 0, 3},
    };
    for (const Case& c : cases)
    {
        c.act(*count);
        EXPECT_EQ(count->get_Value(), c.value) << c.what;
        EXPECT_EQ(m_Changes, c.changes) << c.what;
    }
}

TEST_F(LevelStatisticsTest, AStepAddsItsWholeMilliseconds)
{
    struct Case
    {
        float seconds;
        int32_t milliseconds;
    };
    // 0.0166 s is 16.6 ms and must give 16, which tells cutting from rounding. The 0.02 row guards
    // the arithmetic: as a float 0.02 lies slightly below its decimal value, so widening it to
    // double before multiplying by 1000 gives 19.9999996, which would be cut to 19.
    for (const Case c : {Case{0.02f, 20}, Case{0.0166f, 16}, Case{0.0333f, 33}})
        EXPECT_EQ(LevelStatisticsRecorder::StepMilliseconds(c.seconds), c.milliseconds) << c.seconds;
}

TEST_F(LevelStatisticsTest, TheRunRestartsTheStatisticsAndCountsStepsOnlyWhileItRuns)
{
    MakeSimulation();
    Ref<SimulationTimeStatistic> time = Make("time")->AddComponent<SimulationTimeStatistic>();
    Ref<CountStatistic> count = Make("count")->AddComponent<CountStatistic>();
    Ref<KeyCountStatistic> keys = Make("keys")->AddComponent<KeyCountStatistic>();
    Ref<PairStreakStatistic> streaks = Make("streaks")->AddComponent<PairStreakStatistic>();
    Ref<FloatTotalsStatistic> totals = Make("totals")->AddComponent<FloatTotalsStatistic>();
    Ref<LevelStatisticsRecorder> recorder = Make("recorder")->AddComponent<LevelStatisticsRecorder>();
    Ref<QuarnEngine::GameObject> vehicle = Make("vehicle");
    Ref<QuarnEngine::Transform> source = vehicle->get_transform();
    // Taken from the stepper's own step length, so the expected times below hold whatever that
    // length is.
    const int32_t step = LevelStatisticsRecorder::StepMilliseconds(SimulationStepper::GetFixedDeltaTime());
    // With a step of 0 ms the later comparison with three steps would hold even if nothing were
    // counted.
    ASSERT_GT(step, 0);

    // The statistics get values other than 0 before the run starts, so the zeros checked after the
    // state change show a restart and not just fresh objects.
    time->SetValue(7);
    count->SetValue(4);
    totals->set_FirstTotal(1.5f);
    LevelStatisticsRecorder::CountKey(source);
    LevelStatisticsRecorder::RecordPair(source, Object("a"), Object("b"));
    // The state change is handed to the recorder directly, with the previous state first, so the
    // test needs no broadcaster.
    recorder->OnStateEvent1(LevelState::kBuilding, LevelState::kSimulation);
    EXPECT_EQ(time->get_Value(), 0);
    EXPECT_EQ(count->get_Value(), 0);
    EXPECT_EQ(totals->get_FirstTotal(), 0.0f);
    EXPECT_EQ(keys->get_MaxCount(), 0);
    EXPECT_EQ(keys->CountOf(vehicle), 0);
    // The maxima alone could be 0 while old pairs remained, so the list of entries is checked as
    // well.
    EXPECT_EQ(streaks->entries->Count(), 0);

    // The stepper's event is raised by hand, which gives exactly three finished steps without
    // running the physics.
    for (int32_t i = 0; i < 3; ++i)
        SimulationStepper::RaiseEvent(m_Stepper->stepFinished);
    EXPECT_EQ(time->get_Value(), 3 * step);
    LevelStatisticsRecorder::CountKey(source);
    LevelStatisticsRecorder::AddCount(2);
    LevelStatisticsRecorder::AddSecondTotal(3);

    // Leaving the simulation must do two things: ignore the step raised next, and keep the totals
    // so they can still be read after the run.
    recorder->OnStateEvent1(LevelState::kSimulation, LevelState::kBuilding);
    SimulationStepper::RaiseEvent(m_Stepper->stepFinished);
    EXPECT_EQ(time->get_Value(), 3 * step) << "no counting out of the run, the value kept";
    // The report was made with the transform, while the lookup uses the game object that owns it.
    EXPECT_EQ(keys->CountOf(vehicle), 1) << "counted under the source's game object";
    EXPECT_EQ(count->get_Value(), 2);
    EXPECT_EQ(totals->get_SecondTotal(), 3.0f);

    // With a key component on the object, the key comes from that component and no longer from the
    // object itself, so several objects can count under one key. The two sides are compared by
    // pointer because the identity of the key matters, not its name.
    vehicle->AddComponent<StatisticKeySource>()->key = Object("shared key");
    EXPECT_EQ(StatisticKeySource::KeyOf(source).Get(), vehicle->GetComponent<StatisticKeySource>()->key.Get());
}

TEST_F(LevelStatisticsTest, AReportWithoutItsStatisticIsDropped)
{
    // No statistic and no recorder has been added here, so each report has to find its receiver
    // missing and return quietly.
    Ref<QuarnEngine::Transform> source = Make("vehicle")->get_transform();
    LevelStatisticsRecorder::CountKey(source);
    LevelStatisticsRecorder::RecordPair(source, Object("a"), Object("b"));
    LevelStatisticsRecorder::AddCount(1);
    LevelStatisticsRecorder::AddFirstTotal(1.0f);
    EXPECT_EQ(CountLogged("KeyCountStatistic"), 0) << "no search error for a statistic the level lacks";
}
} // namespace LevelStatisticsTests
} // namespace GameTests

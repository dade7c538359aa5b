// Stepped routines: a step updates the current wait or advances the routine; the step counts of frame,
// time and event waits; finished and empty routines; relays and the first of several events.
#include "Libraries/StandardScripts/Routines/AwaitFirstEvent.h"
#include "Libraries/StandardScripts/Routines/StepRoutine.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace StandardScriptsTests
{
using Ostrevan::AwaitFirstEvent;
using Ostrevan::EventIndex;
using Ostrevan::EventRelay;
using Ostrevan::StepRoutine;
using System::Collections::IEnumerator;

namespace
{
// Yields what it is given, then ends; counts its advances.
Ref<IEnumerator> YieldOnce(int* advances, Ref<System::Object> yielded)
{
    // The counter reads 1 while the routine is held at its yield and 2 once it has run off its
    // end. The body runs during later steps and writes through the pointer, so the counter has to
    // outlive the routine.
    ++*advances;
    co_yield yielded;
    ++*advances;
}

// Steps until the routine advanced a second time; the number of steps after the one that yielded.
int StepsUntilAdvanced(const Ref<StepRoutine>& routine, const int& advances, float delta)
{
    routine->Step(delta); // runs up to the yield
    int steps = 0;
    // The limit turns a wait that never ends into a wrong count of 100 instead of a hang. The
    // counter comes in by reference because the routine changes it during Step.
    while (advances < 2 && steps < 100)
    {
        routine->Step(delta);
        ++steps;
    }
    return steps;
}
} // namespace

class StepRoutineTest : public StandardScriptsFixture
{
};

TEST_F(StepRoutineTest, AYieldedWaitHoldsTheRoutineForItsStepsThenItAdvances)
{
    struct Case
    {
        const char* what;
        // A factory rather than an object, so that each wait is created when its case runs and
        // starts with nothing elapsed.
        std::function<Ref<System::Object>()> yielded;
        float delta;
        // Counted after the step that reached the yield, up to and including the one that advances
        // the routine.
        int steps;
    };
    // A step either updates the wait or advances the routine. One second by 0.5 is used up after
    // two steps and the third advances; by 0.4 it takes three steps to reach 1.2 and the fourth
    // advances. Waits of zero length, null and values that are no wait still cost one step, the
    // same as WaitFrames(1), because the routine moves on at most once in a step.
    const Case cases[] = {
        {"WaitFrames(3)", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitFrames>(3)); }, 0.1f, 3},
        {"WaitFrames(2)", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitFrames>(2)); }, 0.1f, 2},
        {"WaitFrames(1)", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitFrames>(1)); }, 0.1f, 1},
        {"WaitFrames(0)", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitFrames>(0)); }, 0.1f, 1},
        {"WaitSeconds(1) by 0.5", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitSeconds>(1.0f)); },
         0.5f, 3},
        {"WaitSeconds(1) by 0.4", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitSeconds>(1.0f)); },
         0.4f, 4},
        {"WaitSeconds(0)", [] { return Ref<System::Object>(ScriptRuntime::New<Ostrevan::WaitSeconds>(0.0f)); }, 0.5f,
         1},
        {"null", [] { return Ref<System::Object>(); }, 0.1f, 1},
        {"a number", [] { return ScriptRuntime::Box(7); }, 0.1f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        int advances = 0;
        Ref<StepRoutine> routine = ScriptRuntime::New<StepRoutine>(YieldOnce(&advances, c.yielded()));
        EXPECT_EQ(StepsUntilAdvanced(routine, advances, c.delta), c.steps);
    }
}

TEST_F(StepRoutineTest, AFinishedOrEmptyRoutineStepsNoMore)
{
    int advances = 0;
    Ref<StepRoutine> routine = ScriptRuntime::New<StepRoutine>(YieldOnce(&advances, Ref<System::Object>()));
    // The first step runs to the yield and the second runs off the end, both giving true. From the
    // third on Step gives false and the counter stays at 2.
    EXPECT_TRUE(routine->Step(0.1f));
    EXPECT_TRUE(routine->Step(0.1f)) << "the step that finishes it still did work";
    EXPECT_TRUE(routine->get_IsFinished());
    EXPECT_FALSE(routine->Step(0.1f));
    EXPECT_EQ(advances, 2);

    // Restart puts a new enumerator into the same StepRoutine and clears its finished state. The
    // counter goes on from 2, so 3 means the new enumerator has reached its yield.
    routine->Restart(YieldOnce(&advances, Ref<System::Object>()));
    EXPECT_FALSE(routine->get_IsFinished());
    EXPECT_TRUE(routine->Step(0.1f));
    EXPECT_EQ(advances, 3);

    // A routine without an enumerator is allowed: its very first step reports that there was
    // nothing to do.
    Ref<StepRoutine> empty = ScriptRuntime::New<StepRoutine>(Ref<IEnumerator>());
    EXPECT_FALSE(empty->Step(0.1f));
}

TEST_F(StepRoutineTest, AnEventWaitHoldsUntilItsCallbackFieldIsRaised)
{
    Ref<System::Action<>> fired;
    int advances = 0;
    // The field is still null here. The wait puts its callback into this very variable, which is
    // why fired can be invoked below without an assignment in the test.
    Ref<Ostrevan::WaitEvent> wait = ScriptRuntime::New<Ostrevan::WaitEvent>(fired);
    Ref<StepRoutine> routine = ScriptRuntime::New<StepRoutine>(YieldOnce(&advances, Ref<System::Object>(wait)));
    // The first of the four steps reaches the yield and the other three are held by the wait, so
    // the counter stays at 1.
    for (int i = 0; i < 4; ++i)
        routine->Step(0.1f);
    EXPECT_EQ(advances, 1);
    fired->Invoke();
    // The raise ends the wait; it takes a further step to carry the routine past the yield.
    routine->Step(0.1f);
    EXPECT_EQ(advances, 2);
}

TEST_F(StepRoutineTest, AwaitFirstEventTakesThePositionOfTheFirstSourceToFire)
{
    Ref<System::Action<>> first, second;
    // Each relay is tied to one of the variables above, and its position in this array is the
    // number the wait reports.
    Ref<System::Array<EventRelay>> relays = System::Array<EventRelay>::New(2);
    (*relays)[0] = ScriptRuntime::New<EventRelay>(first);
    (*relays)[1] = ScriptRuntime::New<EventRelay>(second);
    Ref<EventIndex> index;
    Ref<AwaitFirstEvent> wait = ScriptRuntime::New<AwaitFirstEvent>(ScriptRuntime::Out(index), relays);
    ASSERT_FALSE(index.IsNull());
    EXPECT_FALSE(wait->get_IsDone());
    // The sources fire against their order in the array, so 1 can only mean the first to fire. The
    // later raise of position 0 must not overwrite it.
    second->Invoke();
    first->Invoke();
    EXPECT_TRUE(wait->get_IsDone());
    EXPECT_EQ(index->Index, 1);

    Ref<System::Action<>> unheard;
    // The relay hooks itself into the null field even without a subscriber, so the raise below has
    // a delegate to call.
    ScriptRuntime::New<EventRelay>(unheard);
    unheard->Invoke(); // a relay nobody subscribed to forwards nothing
}

TEST_F(StepRoutineTest, SeventeenSourcesLogOneErrorAndRaiseIndexOutOfRangeAfterTheFirstSixteenJoined)
{
    // Sized once and never grown, because the relays are tied to the elements and a reallocation
    // would move them.
    std::vector<Ref<System::Action<>>> fields(17);
    Ref<System::Array<EventRelay>> relays = System::Array<EventRelay>::New(17);
    for (int i = 0; i < 17; ++i)
        (*relays)[i] = ScriptRuntime::New<EventRelay>(fields[i]);
    Ref<EventIndex> index;
    ScriptAPIFixtures::Raised raised =
        ScriptAPIFixtures::RaisedBy([&] { ScriptRuntime::New<AwaitFirstEvent>(ScriptRuntime::Out(index), relays); });
    EXPECT_EQ(raised.className, "IndexOutOfRangeException");
    EXPECT_EQ(CountLogged("at most 16 events"), 1);
    ASSERT_FALSE(index.IsNull()) << "the index was handed out first";
    // The failed constructor leaves the first sixteen sources subscribed. Raising position 16
    // therefore leaves the index at its initial 0, while position 15, the last that joined, still
    // sets it.
    fields[16]->Invoke();
    EXPECT_EQ(index->Index, 0) << "the seventeenth never joined";
    fields[15]->Invoke();
    EXPECT_EQ(index->Index, 15);

    // The elements of a new array are null, so the single relay is missing and the constructor
    // raises instead of skipping it.
    Ref<System::Array<EventRelay>> withNull = System::Array<EventRelay>::New(1);
    EXPECT_EQ(
        ScriptAPIFixtures::RaisedBy([&] { ScriptRuntime::New<AwaitFirstEvent>(ScriptRuntime::Out(index), withNull); })
            .className,
        "NullReferenceException");
}
} // namespace StandardScriptsTests

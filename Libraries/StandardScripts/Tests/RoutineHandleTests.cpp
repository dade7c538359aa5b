// Routine handles: what a routine's yielded values do (nested routines, sentinels, awaitables, values
// nobody waits on), hosts that go away, failures, and the argument errors.
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <functional>

namespace StandardScriptsTests
{
using Ostrevan::RoutineHandle;
using Ostrevan::Signal;
using Strings = std::vector<std::string>;
using Routine = Ref<System::Collections::IEnumerator>;

namespace
{
void Note(const char* event)
{
    LifeRecorder::Record(event);
}

// One yield splits it in two, so its second event needs a further step, normally the next frame.
Routine Inner()
{
    Note("inner 1");
    co_yield nullptr;
    Note("inner 2");
}

// The yielded routine runs in place of the outer one, so outer 2 can come only after inner 2.
Routine Nested()
{
    Note("outer 1");
    co_yield Inner();
    Note("outer 2");
}

// The coroutine takes the value by copy, so the reference stays held while the routine is
// suspended on it. Whether "after" is recorded tells if the value let the routine go on.
Routine Yielding(Ref<System::Object> value)
{
    Note("before");
    co_yield value;
    Note("after");
}

// Has no yield, so it finishes within the step that starts it. The co_return is what makes it a
// coroutine.
Routine Once(const char* event)
{
    Note(event);
    co_return;
}

Routine ThrowsAtOnce()
{
    ScriptRuntime::ThrowInvalidOperation("routine broke");
    // Never reached, but without a yield or co_return in the body the function would not be a
    // coroutine and would throw at the call instead of on the first step.
    co_yield nullptr;
}

// Gives a handle that has already failed by the time Start returns, for use as an awaitable.
Ref<RoutineHandle> Failed(Ref<QuarnEngine::Object> owner)
{
    return RoutineHandle::Start(owner, Ref<System::Object>(ThrowsAtOnce()), {});
}
} // namespace

// SetUp, Start and m_Host are public so that the cases' lambdas can reach them through a reference
// to the fixture.
class RoutineHandleTest : public StandardScriptsFixture
{
public:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        m_Host = Make("Host")->AddComponent<RoutineHost>();
    }
    // Runs the routine on the fixture's current host; a test that needs another host replaces
    // m_Host first.
    Ref<RoutineHandle> Start(Routine routine)
    {
        return RoutineHandle::Start(Ref<QuarnEngine::Object>(m_Host), Ref<System::Object>(routine), {});
    }

    Ref<RoutineHost> m_Host;
};

TEST_F(RoutineHandleTest, YieldedValuesDecideWhenTheRoutineGoesOn)
{
    // Statuses in these tests: 1 while the routine is running or suspended, 2 once completed, 3
    // once failed. The two pairs are taken right after Start and after one frame.
    struct Case
    {
        const char* what;
        std::function<Routine(RoutineHandleTest&)> routine;
        Strings atStart;
        int32_t statusAtStart;
        Strings afterFrame; // after one more frame
        int32_t statusAfterFrame;
    };
    // In the nested case Start runs up to the inner yield, giving outer 1 and inner 1. One frame
    // then gives inner 2 and, in the same step, outer 2, so returning to the outer routine costs
    // no frame. Skipped values likewise cost none: before and after both come within Start, and
    // the frame adds nothing.
    const Case cases[] = {
        {"a nested routine's values come in order, as the outer routine's", [](RoutineHandleTest&) { return Nested(); },
         {"outer 1", "inner 1"}, 1, {"inner 2", "outer 2"}, 2},
        {"Routine.Completed is skipped",
         [](RoutineHandleTest&) { return Yielding(Ref<System::Object>(Ostrevan::Routine::get_Completed())); },
         {"before", "after"}, 2, {}, 2},
        {"a completed awaitable needs no waiting",
         [](RoutineHandleTest&) { return Yielding(Ref<System::Object>(Signal::get_Done())); }, {"before", "after"}, 2,
         {}, 2},
        {"a failed awaitable keeps the routine suspended",
         [](RoutineHandleTest& test) {
             // The awaited handle has failed before the wait begins, so no completion will come
             // and the status stays 1 after the frame.
             return Yielding(Ref<System::Object>(Failed(Ref<QuarnEngine::Object>(test.m_Host))));
         },
         {"before"}, 1, {}, 1},
        {"an empty text is skipped",
         [](RoutineHandleTest&) { return Yielding(Ref<System::Object>(System::String::Empty())); },
         {"before", "after"}, 2, {}, 2},
        {"an empty routine set is skipped",
         [](RoutineHandleTest&) { return Yielding(Ref<System::Object>(Ostrevan::RoutineSet::Rent())); },
         {"before", "after"}, 2, {}, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<RoutineHandle> handle = Start(c.routine(*this));
        // Start runs the first step itself, so these events are there before any frame.
        EXPECT_EQ(TakeEvents(), c.atStart);
        EXPECT_EQ(handle->get_Status(), c.statusAtStart);
        RunFrame();
        EXPECT_EQ(TakeEvents(), c.afterFrame);
        EXPECT_EQ(handle->get_Status(), c.statusAfterFrame);
        // Ends the routine that is still suspended, so it does not reach into the next case. For
        // the completed ones it changes nothing.
        handle->Finish();
    }
}

TEST_F(RoutineHandleTest, ValuesNobodyWaitsOnFailTheRoutineQuotingThem)
{
    struct Case
    {
        const char* what;
        Ref<System::Object> value;
        const char* quoted;
    };
    // A text is walked as a sequence of its characters, so "ab" fails on the character a, and the
    // message quotes that character and not the whole text.
    const Case cases[] = {
        {"an int", ScriptRuntime::Box(int32_t{42}), "\"42\""},
        {"a text fails at its first character", System::String::FromUtf8("ab"), "\"a\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Both cases count log entries, so each starts with a clean log.
        m_Log.Clear();
        Ref<RoutineHandle> handle = Start(Yielding(c.value));
        // The yield is judged in the first step, so the handle has failed by the time Start
        // returns, and the routine never gets to "after".
        EXPECT_EQ(handle->get_Status(), 3);
        ASSERT_FALSE(handle->get_Exception().IsNull());
        // The exception is wrapped again to use its type test, which checks the managed type and
        // not a C++ one.
        EXPECT_EQ(ScriptRuntime::ManagedException(handle->get_Exception()).Is<System::InvalidOperationException>(), true);
        EXPECT_NE(handle->get_Exception()->GetMessage()->ToUtf8().find(c.quoted), std::string::npos)
            << handle->get_Exception()->GetMessage()->ToUtf8();
        EXPECT_EQ(CountLogged(c.quoted), 1);
        EXPECT_EQ(TakeEvents(), Strings{"before"});
    }
}

TEST_F(RoutineHandleTest, RoutineSetRunsItsStepsInOrderWithoutTheEmptyRoutineThenGoesBackToThePool)
{
    // Three steps go in and two are kept, as the completed routine is dropped when the set is
    // built.
    Ref<Ostrevan::RoutineSet> set = ScriptRuntime::Cast<Ostrevan::RoutineSet>(
        Ostrevan::RoutineSet::Of3(Ref<System::Object>(Inner()), Ref<System::Object>(Ostrevan::Routine::get_Completed()),
                                  Ref<System::Object>(Nested())));
    EXPECT_EQ(set->get_Count(), 2);
    Ref<RoutineHandle> handle = Start(Yielding(Ref<System::Object>(set)));
    // The set waits for each step to finish. The first frame ends Inner and starts Nested at once,
    // up to its inner yield; the second ends Nested and lets the outer routine go on. No frame is
    // lost between steps.
    EXPECT_EQ(TakeEvents(), (Strings{"before", "inner 1"}));
    RunFrame();
    EXPECT_EQ(TakeEvents(), (Strings{"inner 2", "outer 1", "inner 1"}));
    RunFrame();
    EXPECT_EQ(TakeEvents(), (Strings{"inner 2", "outer 2", "after"}));
    EXPECT_EQ(handle->get_Status(), 2);
    // Running to its end empties the set and puts it back in the pool, so the next Rent hands out
    // the same object. A set must therefore not be used again after it has been yielded.
    EXPECT_EQ(set->get_Count(), 0);
    EXPECT_EQ(Ostrevan::RoutineSet::Rent().GetObject(), set.GetObject()); // reused
}

// Steps changed in a set's list from outside it, after they were added, run as the list holds them.
TEST_F(RoutineHandleTest, RoutineSetRunsTheStepsItsListHoldsAfterChangesFromOutside)
{
    using Steps = System::Collections::Generic::List<System::Object>;
    // The change is made straight on the list, past Add, so the set must not rely on anything it
    // noted about its steps while they were added.
    struct Case
    {
        const char* name;
        std::function<void(Steps&)> change;
        const char* addedAfter; // a step the set adds after the change, or null
        Strings events;
    };
    // Each case starts from steps a and b. In "taken out, then one added" the list goes from a, b
    // to b and then to b, d, so the set must append at the list's real end and not at a remembered
    // index 2.
    const Case cases[] = {
        {"unchanged", [](Steps&) {}, nullptr, {"before", "a", "b", "after"}},
        {"replaced", [](Steps& steps) { steps.Set(0, Ref<System::Object>(Once("c"))); }, nullptr,
         {"before", "c", "b", "after"}},
        {"put before", [](Steps& steps) { steps.Insert(0, Ref<System::Object>(Once("c"))); }, nullptr,
         {"before", "c", "a", "b", "after"}},
        {"taken out", [](Steps& steps) { steps.RemoveAt(0); }, nullptr, {"before", "b", "after"}},
        {"replaced by the empty routine",
         [](Steps& steps) { steps.Set(1, Ref<System::Object>(Ostrevan::Routine::get_CompletedEnumerator())); }, nullptr,
         {"before", "a", "after"}},
        {"taken out, then one added", [](Steps& steps) { steps.RemoveAt(0); }, "d", {"before", "b", "d", "after"}},
        {"put before, then one added", [](Steps& steps) { steps.Insert(0, Ref<System::Object>(Once("c"))); }, "d",
         {"before", "c", "a", "b", "d", "after"}},
    };
    for (const Case& c : cases)
    {
        Ref<Ostrevan::RoutineSet> set = Ostrevan::RoutineSet::Rent();
        set->Add(Ref<System::Object>(Once("a")));
        set->Add(Ref<System::Object>(Once("b")));
        // m_Steps is the set's own list, not a copy, so the change is seen by the later Add and by
        // the run.
        c.change(*set->m_Steps);
        if (c.addedAfter != nullptr)
            set->Add(Ref<System::Object>(Once(c.addedAfter)));
        Ref<RoutineHandle> handle = Start(Yielding(Ref<System::Object>(set)));
        // The steps never yield, so the whole set finishes inside Start and no frame is needed.
        EXPECT_EQ(TakeEvents(), c.events) << c.name;
        EXPECT_EQ(handle->get_Status(), 2) << c.name;
        EXPECT_EQ(set->get_Count(), 0) << c.name; // back in the pool
    }
}

// The resumption comes from the awaitable and not from the frame loop: a frame passes without
// effect, and Complete runs the rest of the routine before it returns.
TEST_F(RoutineHandleTest, RunningAwaitableResumesTheRoutineWhenItCompletes)
{
    Ref<Signal> gate = ScriptRuntime::New<Signal>();
    Ref<RoutineHandle> handle = Start(Yielding(Ref<System::Object>(gate)));
    RunFrame();
    EXPECT_EQ(TakeEvents(), Strings{"before"});
    gate->Complete();
    EXPECT_EQ(TakeEvents(), Strings{"after"});
    EXPECT_EQ(handle->get_Status(), 2);
}

// A host that leaves does not end its routine at once. The check is made when something resumes
// the routine, which here is the gate alone.
TEST_F(RoutineHandleTest, HostDisabledDestroyedOrInactiveEndsTheRoutineCompletedAtTheNextResumption)
{
    struct Case
    {
        const char* what;
        // Receives the host that m_Host refers to, so the fixture's reference outlasts the call
        // even in the destroyed case.
        void (*leave)(RoutineHost& host);
    };
    const Case cases[] = {
        {"disabled", [](RoutineHost& host) { host.set_enabled(false); }},
        {"inactive", [](RoutineHost& host) { host.get_gameObject()->SetActive(false); }},
        {"destroyed", [](RoutineHost& host) { QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(&host)); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case uses up its host, so the next one needs a new one.
        m_Host = Make("Leaving")->AddComponent<RoutineHost>();
        Ref<Signal> gate = ScriptRuntime::New<Signal>();
        Ref<RoutineHandle> handle = Start(Yielding(Ref<System::Object>(gate)));
        c.leave(*m_Host);
        EXPECT_EQ(handle->get_Status(), 1); // nothing resumed it
        gate->Complete();
        // The status is 2, as for a routine that ran to its end, though "after" was never
        // recorded. A caller cannot tell the two apart by status alone.
        EXPECT_EQ(handle->get_Status(), 2);
        EXPECT_EQ(TakeEvents(), Strings{"before"});
    }
}

// The exception does not come out of Start: the caller gets a handle holding it, and the log has
// it once.
TEST_F(RoutineHandleTest, ThrowOnTheFirstStepIsLoggedOnceAndFailsTheHandleAfterStartReturned)
{
    Ref<RoutineHandle> handle = Start(ThrowsAtOnce());
    EXPECT_EQ(handle->get_Status(), 3);
    ASSERT_FALSE(handle->get_Exception().IsNull());
    EXPECT_EQ(CountLogged("routine broke"), 1);
}

TEST_F(RoutineHandleTest, FinishAndFailAfterTheEndChangeNothingAndCallNoListener)
{
    int told = 0;
    // One handle has completed and one has failed, so both final states are shown to be final. The
    // two references keep the handles alive for the raw pointers in the loop.
    Ref<RoutineHandle> done = Start(Yielding(Ref<System::Object>(Signal::get_Done())));
    Ref<RoutineHandle> failed = Start(ThrowsAtOnce());
    for (RoutineHandle* handle : {done.Get(), failed.Get()})
    {
        int32_t status = handle->get_Status();
        // Added after the end, the listener is not called on adding either, since told must still
        // be 0 after both handles.
        handle->add_StatusChanged(Ostrevan::StatusCallback::FromLambda([&told](Ostrevan::IAwaitable*) { ++told; }));
        m_Log.Clear();
        handle->Finish();
        handle->Fail(ScriptRuntime::New<System::InvalidOperationException>(System::String::FromUtf8("late")));
        EXPECT_EQ(handle->get_Status(), status);
        // A late failure leaves status and exception alone, but its message is not lost: it goes
        // to the log once per call.
        EXPECT_EQ(CountLogged("late"), 1); // Fail still logs
    }
    // The completed handle did not take on the late exception.
    EXPECT_TRUE(done->get_Exception().IsNull());
    EXPECT_EQ(told, 0);
}

TEST_F(RoutineHandleTest, NullRoutineNullOrDestroyedOwnerAndAddingToARunningSetRaise)
{
    using ScriptAPIFixtures::RaisedBy;
    Ref<QuarnEngine::Object> owner(m_Host);
    // The missing routine is checked with a live owner, so the error can only come from the
    // routine.
    EXPECT_EQ(RaisedBy([&] { RoutineHandle::Start(owner, Ref<System::Object>(), {}); }).className,
              "NullReferenceException");
    // A null owner and a destroyed one raise different exceptions, ArgumentNullException and
    // ArgumentException, both naming the parameter. The test keeps callers able to tell them
    // apart.
    ScriptAPIFixtures::Raised nullOwner =
        RaisedBy([&] { RoutineHandle::Start(Ref<QuarnEngine::Object>(), Ref<System::Object>(Inner()), {}); });
    EXPECT_EQ(nullOwner.className, "ArgumentNullException");
    EXPECT_EQ(nullOwner.paramName, "owner");
    Ref<RoutineHost> gone = Make("Gone")->AddComponent<RoutineHost>();
    QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(gone));
    ScriptAPIFixtures::Raised destroyed =
        RaisedBy([&] { RoutineHandle::Start(Ref<QuarnEngine::Object>(gone), Ref<System::Object>(Inner()), {}); });
    EXPECT_EQ(destroyed.className, "ArgumentException");
    EXPECT_EQ(destroyed.paramName, "owner");

    Ref<Ostrevan::RoutineSet> set = Ostrevan::RoutineSet::Rent();
    // A null is kept as a step, unlike the empty routine: MoveNext returns true for it, and the
    // set then counts as running.
    set->Add(Ref<System::Object>());
    ASSERT_TRUE(set->MoveNext());
    // Once stepping has begun the set takes no further steps.
    EXPECT_EQ(RaisedBy([&] { set->Add(Ref<System::Object>()); }).className, "InvalidOperationException");
    // No routine runs this set to its end, so it is released by hand.
    set->Release();
}
} // namespace StandardScriptsTests

// Simulation routines and waits as the stepper advances them: null yields, waits that are already over,
// step waits, stopping, owners destroyed or deactivated, values of the wrong kind, delayed calls, and a
// frame coroutine waiting on a routine.
#include "Game/Simulation/GameUtility.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Game/Simulation/Waits/WaitForSimulationSteps.h"
#include "Game/Simulation/Waits/WaitForSimulationTime.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "StandIns/ScriptRuntime/GCHandle.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::GameUtility;
using Brenvik::SimulationRoutine;
using Brenvik::WaitForSimulationSteps;
using Brenvik::WaitForSimulationTime;
using Enumerator = Ref<System::Collections::IEnumerator>;

namespace
{
// Step numbers at which each routine ran a part of its body.
std::vector<std::string>& Trace()
{
    // Shared by the whole test program and never emptied by itself, so SetUp clears it, as do the
    // loops that compare it case by case.
    static std::vector<std::string> trace;
    return trace;
}

void Note(const std::string& text)
{
    // Inside a step the count already includes that step, so a body first advanced by the first
    // step notes "@1".
    Trace().push_back(text + "@" + std::to_string(Brenvik::SimulationStepper::get_Instance()->get_stepCount()));
}

Enumerator NullThreeTimes()
{
    // Each null yield costs one step, so the four parts run in four successive steps and the body
    // ends in the fourth.
    Note("a");
    co_yield nullptr;
    Note("b");
    co_yield nullptr;
    Note("c");
    co_yield nullptr;
    Note("d");
}

Enumerator ZeroTimeWait()
{
    Note("before");
    // A wait of zero time is already over when it is looked at, so both notes fall in the same
    // step.
    co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationTime>(0.0f));
    Note("after");
}

Enumerator ThreeSteps()
{
    Note("before");
    // The steps are counted from the one in which the wait is yielded: yielded in step 11, it lets
    // the body go on in step 14.
    co_yield Ref<System::Object>(ScriptRuntime::New<WaitForSimulationSteps>(3));
    Note("after");
}

Enumerator WrongKind()
{
    Note("before");
    // A string is no wait. The routine logs that and goes on within the same step, whereas the
    // null yield further down costs a step as usual.
    co_yield Ref<System::Object>(System::String::FromUtf8("not a wait"));
    Note("after");
    co_yield nullptr;
    Note("end");
}

Enumerator YieldsAnInt()
{
    Note("before");
    // The same as WrongKind but with a boxed value type, so the check on the yielded object must
    // cope with both.
    co_yield ScriptRuntime::Box<int32_t>(1);
    Note("after");
    co_yield nullptr;
    Note("end");
}

// A body of one move (a deferred routine's kind): notes its name and ends; then runs then, if set.
Enumerator Once(std::string name, std::function<void()> then = {})
{
    // Both parameters are taken by value because the body runs at a later step, when the caller's
    // temporaries are gone. Whatever the callback captures by reference must still live at that
    // step.
    Note(name);
    if (then)
        then();
    // With no co_yield in the body, this statement is what makes the function a coroutine.
    co_return;
}

Enumerator FrameWaitOn(Ref<SimulationRoutine> routine)
{
    // Yields the routine itself, so the frame coroutine is held until that routine no longer asks
    // to be waited for.
    co_yield Ref<System::Object>(routine);
    Note("frame resumed");
}

} // namespace

// Gives each test a stepper that is already stepping and one active owner. Tests that destroy or
// deactivate an owner make their own, or a second one, so that m_Owner stays usable.
class SimulationRoutineTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        Trace().clear();
        MakeSimulation();
        m_Owner = Make("owner")->AddComponent<Brenvik::FarseerRigidbody>();
        m_Stepper->StartStepping();
    }
    // Steps the simulation directly, without frames, so a test knows exactly which step number
    // each part of a body runs in.
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Stepper->Step();
    }
    Ref<Brenvik::FarseerRigidbody> m_Owner;
};

// Runs each body to its end and compares the step of every note. The step counts leave room to
// spare in some cases, which also shows that an ended routine does nothing more.
TEST_F(SimulationRoutineTest, BodyMovesOneYieldPerStepWhenItRuns)
{
    struct Case
    {
        const char* name;
        Enumerator (*body)();
        int startAtStep;
        int steps;
        std::vector<std::string> trace;
    };
    const Case cases[] = {
        {"null yields", &NullThreeTimes, 0, 5, {"a@1", "b@2", "c@3", "d@4"}},
        {"a zero wait costs no step", &ZeroTimeWait, 0, 2, {"before@1", "after@1"}},
        {"three steps", &ThreeSteps, 10, 5, {"before@11", "after@14"}},
        {"wrong kind goes on at once", &WrongKind, 0, 3, {"before@1", "after@1", "end@2"}},
        {"an int goes on at once", &YieldsAnInt, 0, 3, {"before@1", "after@1", "end@2"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Sets the step count back to zero, so each case's expected numbers start from 1 again.
        m_Stepper->ResetSimulation(true);
        Trace().clear();
        m_Log.Clear();
        // Lets the simulation run before the routine exists: after 10 steps the first advance is
        // in step 11. This shows that step waits count from the current step and not from zero.
        Steps(c.startAtStep);
        Ref<SimulationRoutine> routine = GameUtility::StartRoutine(m_Owner, c.body());
        Steps(c.steps);
        EXPECT_EQ(Trace(), c.trace);
        EXPECT_TRUE(routine->get_stopped());
        EXPECT_FALSE(routine->get_running());
        EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
        // One message for the one wrong value each of these two bodies yields; nulls and real
        // waits log nothing.
        EXPECT_EQ(CountLogged("no simulation wait"), c.body == &WrongKind || c.body == &YieldsAnInt ? 1 : 0);
    }
}

// Ends a routine from outside after its first part has run, in three ways. All three drop it from
// the stepper, but deactivating the owner does not mark it as stopped.
TEST_F(SimulationRoutineTest, RoutineIsDroppedWhenStoppedOrItsOwnerGoes)
{
    struct Case
    {
        const char* name;
        void (*end)(SimulationRoutine& routine, QuarnEngine::GameObject& owner);
        bool waitsAfter;
    };
    const Case cases[] = {
        {"stopped", [](SimulationRoutine& r, QuarnEngine::GameObject&) { r.Stop(); }, false},
        {"owner destroyed",
         [](SimulationRoutine&, QuarnEngine::GameObject& go) {
             QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(&go), false);
         },
         false},
        {"owner deactivated", [](SimulationRoutine&, QuarnEngine::GameObject& go) { go.SetActive(false); }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Trace().clear();
        // A fresh owner for each case, since two of the cases destroy or deactivate it.
        Ref<Brenvik::FarseerRigidbody> owner = Make("owner")->AddComponent<Brenvik::FarseerRigidbody>();
        Ref<QuarnEngine::GameObject> go = owner->get_gameObject();
        Ref<SimulationRoutine> routine = GameUtility::StartRoutine(owner, NullThreeTimes());
        // Runs the first part, "a". The trace must still hold this one entry at the end.
        Steps(1);
        c.end(*routine, *go);
        // The stepper meets the ended routine or its missing or inactive owner in this step and
        // drops the routine, so activating the owner afterwards comes too late.
        Steps(1);
        if (go)
            go->SetActive(true); // never resumes, even when active again
        Steps(2);
        EXPECT_EQ(Trace().size(), 1u);
        EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
        // After deactivation the routine still reports that it should be waited for, because it
        // was let go in the middle of its body and neither ended nor stopped.
        EXPECT_EQ(routine->get_shouldWait(), c.waitsAfter);
    }
}

TEST_F(SimulationRoutineTest, RoutineWaitsInTheListWhenNeverStarted)
{
    // Construction alone enters the routine in the stepper's list. Until Start is called the steps
    // pass over it but keep it, so its first part runs in step 4, after three idle ones.
    Ref<SimulationRoutine> routine = ScriptRuntime::New<SimulationRoutine>(m_Owner, NullThreeTimes());
    Steps(3);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 1);
    EXPECT_FALSE(routine->IsActive());
    routine->Start();
    EXPECT_TRUE(routine->IsActive());
    Steps(1);
    EXPECT_EQ(Trace(), std::vector<std::string>{"a@4"});
}

// Renew puts a new body into the slot's routine to save making a new object. That is allowed only
// if the old one has ended, has left the list, and is held by the slot alone with no weak handle
// on it; otherwise another holder would see an ended routine come back to life. In each other case
// the slot gets a new routine.
TEST_F(SimulationRoutineTest, RenewUsesTheEndedRoutineAgainOnlyWhenNothingElseCanSeeIt)
{
    struct Case
    {
        const char* name;
        bool endByRunning; // else stopped and still in the list
        bool holdAnother;
        bool weakHandle;
        bool reused;
    };
    const Case cases[] = {
        {"ran to its end, held by the slot alone", true, false, false, true},
        {"held elsewhere too (a waiter)", true, true, false, false},
        {"seen by a weak handle", true, false, true, false},
        {"stopped but still listed", false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Stepper->ResetSimulation(true);
        Trace().clear();
        Ref<SimulationRoutine> slot;
        SimulationRoutine::Renew(slot, m_Owner.Get(), NullThreeTimes());
        ASSERT_FALSE(slot.IsNull());
        slot->Start();
        // Four steps are what NullThreeTimes needs to end, and the last also takes it off the
        // list. Stop alone leaves it listed until a later step.
        if (c.endByRunning)
            Steps(4);
        else
            slot->Stop();
        // A second reference that lives until the end of the case, standing for someone who still
        // waits on the ended routine.
        Ref<SimulationRoutine> other = c.holdAnother ? slot : Ref<SimulationRoutine>();
        const ScriptRuntime::GCHandleNumber weak = c.weakHandle ? ScriptRuntime::NewWeakHandle(slot.GetObject()) : 0;
        // A raw pointer, because another Ref would count as a holder and prevent the reuse under
        // test.
        SimulationRoutine* ended = slot.Get();
        // 0 when the routine ran to its end, 1 when it was stopped and is still listed. The
        // renewed routine adds one to either.
        const int32_t listed = m_Stepper->get_RoutineCount();

        SimulationRoutine::Renew(slot, m_Owner.Get(), ThreeSteps());
        EXPECT_EQ(slot.Get() == ended, c.reused);
        // A renewed routine is as good as new: neither running nor stopped, with no yielded value
        // left from its earlier body. It needs its own Start.
        EXPECT_FALSE(slot->get_running());
        EXPECT_FALSE(slot->get_stopped());
        EXPECT_TRUE(slot->current.IsNull());
        EXPECT_EQ(m_Stepper->get_RoutineCount(), listed + 1);
        if (!c.reused)
            EXPECT_TRUE(ended->get_stopped()); // a routine left to others stays as it ended
        slot->Start();
        Trace().clear();
        // ThreeSteps notes "before" in the first of these steps and "after" in the fourth, three
        // steps later.
        Steps(4);
        EXPECT_EQ(Trace().size(), 2u); // the new body ran from its start
        EXPECT_TRUE(slot->get_stopped());
        ScriptRuntime::FreeHandle(weak);
    }
}

// Reusing the object must also replace its owner. The old owner stays active throughout, so a
// routine that still followed it would run and leave a trace.
TEST_F(SimulationRoutineTest, ARenewedRoutineFollowsItsNewOwnersActivity)
{
    Ref<SimulationRoutine> slot;
    SimulationRoutine::Renew(slot, m_Owner.Get(), NullThreeTimes());
    slot->Start();
    Steps(4);
    SimulationRoutine* ended = slot.Get();
    Ref<Brenvik::FarseerRigidbody> next = Make("next owner")->AddComponent<Brenvik::FarseerRigidbody>();
    SimulationRoutine::Renew(slot, next.Get(), NullThreeTimes());
    ASSERT_EQ(slot.Get(), ended);
    EXPECT_EQ(slot->owner.GetObject(), next.GetObject());
    slot->Start();
    Trace().clear();
    next->get_gameObject()->SetActive(false); // the new owner's object, not the old one's
    Steps(2);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
}

TEST_F(SimulationRoutineTest, DelayedCallRunsAfterTheStepReachingItsTimeWhenDelayIsNotZero)
{
    int calls = 0;
    Ref<System::Action<>> action = System::Action<>::FromLambda([&] { ++calls; });
    // A zero delay makes the call at once, inside DelayedCall, and returns null since there is no
    // routine to hold or stop.
    EXPECT_TRUE(GameUtility::DelayedCall(m_Owner, action, 0.0f).IsNull());
    EXPECT_EQ(calls, 1);

    Ref<SimulationRoutine> later = GameUtility::DelayedCall(m_Owner, action, 0.05f);
    ASSERT_FALSE(later.IsNull());
    EXPECT_TRUE(later->IsActive());
    // The wait is made at the routine's first advance, inside step 1 (0.02 s): it ends at 0.07 s.
    Steps(3);
    EXPECT_EQ(calls, 1);
    // Three steps reach 0.06 s, short of the wait's end at 0.07 s; the fourth reaches 0.08 s and
    // makes the call.
    Steps(1);
    EXPECT_EQ(calls, 2);

    Ref<SimulationRoutine> dropped = GameUtility::DelayedCall(m_Owner, action, 0.02f);
    // Stopped before its first advance, so not even the wait is made. The three steps after it are
    // more than a delay of 0.02 s needs.
    dropped->Stop();
    Steps(3);
    EXPECT_EQ(calls, 2);
}

// Joins the two kinds of coroutine: the frame coroutine may go on only once the simulation routine
// has stopped, and does so in the very frame in which that happens.
TEST_F(SimulationRoutineTest, FrameCoroutineResumesWhenTheRoutineItWaitsOnEnds)
{
    Ref<SimulationRoutine> routine = GameUtility::StartRoutine(m_Owner, NullThreeTimes());
    m_Stepper->StartCoroutine(FrameWaitOn(routine));
    bool resumed = false;
    // The limit of 8 frames turns a coroutine that never resumes into a failed check instead of an
    // endless loop.
    for (int frame = 0; frame < 8 && !resumed; ++frame)
    {
        RunFrame();
        // Compares only the start of each entry, since the step number follows the name.
        resumed = std::find_if(Trace().begin(), Trace().end(), [](const std::string& entry) {
                      return entry.rfind("frame resumed", 0) == 0;
                  }) != Trace().end();
        // Read as "if resumed, then stopped"; it is checked in every frame so that an early resume
        // is caught where it happens.
        EXPECT_TRUE(!resumed || routine->get_stopped()) << "resumed while the routine ran, frame " << frame;
    }
    EXPECT_TRUE(resumed);
    EXPECT_EQ(Trace().back(), "frame resumed@4"); // in the frame whose fixed update ended the routine
}

// A step first walks the list, then runs the deferred routines in the order they were queued.
// "late" is queued during the walk, so it comes after "second" but before "chained", which is
// queued only when "first" runs. "started" is a listed routine made during the deferred pass, and
// it still runs in this step, after the deferred ones.
TEST_F(SimulationRoutineTest, DeferredRoutinesRunAfterTheListsRoutinesInTheOrderDeferred)
{
    Ref<SimulationRoutine> listedFirst = GameUtility::StartRoutine(m_Owner, NullThreeTimes());
    Ref<SimulationRoutine> first;
    Ref<SimulationRoutine> second;
    Ref<SimulationRoutine> late;
    Ref<SimulationRoutine> chained;
    Ref<SimulationRoutine> started;
    // The callbacks capture the test's Refs by reference. That holds because these locals outlive
    // the step that runs the bodies.
    SimulationRoutine::RenewDeferred(first, m_Owner.Get(), Once("first", [&] {
        // Deferred while they run: in this step's pass; a listed routine started by one: in this step too.
        SimulationRoutine::RenewDeferred(chained, m_Owner.Get(), Once("chained"));
        chained->Start();
        started = GameUtility::StartRoutine(m_Owner, Once("started"));
    }));
    first->Start();
    SimulationRoutine::RenewDeferred(second, m_Owner.Get(), Once("second"));
    second->Start();
    // Deferred by a listed routine during the walk: in this step.
    Ref<SimulationRoutine> listedSecond = GameUtility::StartRoutine(m_Owner, Once("listed", [&] {
        SimulationRoutine::RenewDeferred(late, m_Owner.Get(), Once("late"));
        late->Start();
    }));
    // Two listed routines and two deferred ones; "late", "chained" and "started" do not exist
    // until the step runs.
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 4) << "the deferred ones are the stepper's too";
    Steps(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a@1", "listed@1", "first@1", "second@1", "late@1", "chained@1",
                                                 "started@1"}));
    for (const Ref<SimulationRoutine>& ended : {first, second, late, chained, started})
        EXPECT_TRUE(ended->get_stopped());
    // listedFirst has run only its first part, so it stays; the others ended within the step.
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 1) << "the listed routine that goes on";
}

// The deferred counterpart of the dropping test above. Here the routine is interfered with between
// Start and its first step, so a dropped one leaves no trace at all.
TEST_F(SimulationRoutineTest, ADeferredRoutineIsLetGoAsAListedOneIs)
{
    struct Case
    {
        const char* name;
        void (*before)(SimulationRoutine& routine, QuarnEngine::GameObject& owner);
        bool runs;
        bool waitsAfter; // not stopped: an inactive owner's routine is let go as it was
    };
    const Case cases[] = {
        {"running", [](SimulationRoutine&, QuarnEngine::GameObject&) {}, true, false},
        {"stopped", [](SimulationRoutine& r, QuarnEngine::GameObject&) { r.Stop(); }, false, false},
        {"owner destroyed",
         [](SimulationRoutine&, QuarnEngine::GameObject& go) {
             QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(&go), false);
         },
         false, false},
        {"owner deactivated", [](SimulationRoutine&, QuarnEngine::GameObject& go) { go.SetActive(false); }, false,
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Trace().clear();
        Ref<Brenvik::FarseerRigidbody> owner = Make("owner")->AddComponent<Brenvik::FarseerRigidbody>();
        Ref<QuarnEngine::GameObject> go = owner->get_gameObject();
        Ref<SimulationRoutine> routine;
        SimulationRoutine::RenewDeferred(routine, owner.Get(), Once("ran"));
        routine->Start();
        c.before(*routine, *go);
        // The one step in which the routine could run. If it is stopped, or its owner is gone or
        // inactive, it is let go here without running.
        Steps(1);
        if (go)
            go->SetActive(true); // never runs, even when active again
        Steps(2);
        EXPECT_EQ(Trace().size(), c.runs ? 1u : 0u);
        EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
        EXPECT_EQ(routine->get_shouldWait(), c.waitsAfter);
    }
}

// An unstarted deferred routine stays with the stepper from step to step. Once started it goes on
// at one part per step like a listed one: two idle steps, then the parts in steps 3 to 6.
TEST_F(SimulationRoutineTest, ADeferredRoutineWaitsUntilStartedAndGoesOnWhileItYields)
{
    Ref<SimulationRoutine> routine;
    SimulationRoutine::RenewDeferred(routine, m_Owner.Get(), NullThreeTimes());
    Steps(2);
    EXPECT_TRUE(Trace().empty());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 1);
    routine->Start();
    Steps(5);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"a@3", "b@4", "c@5", "d@6"}));
    EXPECT_TRUE(routine->get_stopped());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);

    // Ended and seen by the slot alone: deferred again, it is the same routine; a new world lets it go.
    SimulationRoutine* ended = routine.Get();
    SimulationRoutine::RenewDeferred(routine, m_Owner.Get(), Once("again"));
    EXPECT_EQ(routine.Get(), ended);
    routine->Start();
    // The routine is started but has not run yet. The reset drops it, so the step that follows
    // must leave the trace empty.
    m_Stepper->ResetSimulation(true);
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
    Trace().clear();
    Steps(1);
    EXPECT_TRUE(Trace().empty());
}

// Applies Renew's conditions for reuse to RenewDeferred, over several rounds, so that a routine
// used again and again is queued exactly once each time.
TEST_F(SimulationRoutineTest, ADeferredRoutineDeferredAgainIsTheSameRoutineOnlyWhenNothingElseCanSeeIt)
{
    struct Case
    {
        const char* name;
        bool holdAnother;
        bool weakHandle;
        bool reused;
    };
    const Case cases[] = {
        {"held by the slot alone", false, false, true},
        {"held elsewhere too (a waiter)", true, false, false},
        {"seen by a weak handle", false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Trace().clear();
        Ref<SimulationRoutine> slot;
        SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("first"));
        slot->Start();
        Ref<SimulationRoutine> other = c.holdAnother ? slot : Ref<SimulationRoutine>();
        const ScriptRuntime::GCHandleNumber weak = c.weakHandle ? ScriptRuntime::NewWeakHandle(slot.GetObject()) : 0;
        SimulationRoutine* ended = slot.Get();
        // Over several rounds: a kept routine is deferred, runs and ends again as a new one would.
        for (int round = 0; round < 3; ++round)
        {
            // Runs what the slot holds: "first" in round 0 and "again" in the later rounds. The
            // last "again" is run by the step after the loop.
            Steps(1);
            EXPECT_TRUE(slot->get_stopped());
            EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
            SimulationRoutine* previous = slot.Get();
            SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("again"));
            // Only round 0 depends on the case. If it had to make a new routine, neither the extra
            // reference nor the weak handle refers to that one, so later rounds reuse it.
            EXPECT_EQ(slot.Get() == previous, c.reused || round > 0); // the new one is the slot's alone
            EXPECT_EQ(slot.Get() == ended, c.reused);
            EXPECT_FALSE(slot->get_stopped());
            EXPECT_EQ(m_Stepper->get_RoutineCount(), 1);
            slot->Start();
        }
        Steps(1);
        // The step count is not reset between cases, so the expected numbers are taken backwards
        // from the current one: four runs in four successive steps, for example 5 to 8 in the
        // second case.
        EXPECT_EQ(Trace(), (std::vector<std::string>{"first@" + std::to_string(m_Stepper->get_stepCount() - 3),
                                                     "again@" + std::to_string(m_Stepper->get_stepCount() - 2),
                                                     "again@" + std::to_string(m_Stepper->get_stepCount() - 1),
                                                     "again@" + std::to_string(m_Stepper->get_stepCount())}));
        ScriptRuntime::FreeHandle(weak);
    }
}

// The stepper must not keep an ended deferred routine alive. A weak handle does not hold its
// target, so it reads null once the last real reference is gone.
TEST_F(SimulationRoutineTest, AnEndedDeferredRoutineGoesOnceNothingHoldsIt)
{
    struct Case
    {
        const char* name;
        bool dropBeforeItRuns; // else dropped after it ended
        bool replace;          // dropped by renewing the slot (the weak handle makes a new routine)
        bool collect;          // a collection runs after the drop
    };
    const Case cases[] = {
        {"dropped before it ran", true, false, false},
        {"replaced in its slot after it ended", false, true, false},
        {"dropped after it ended, then collected", false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Ref<SimulationRoutine> slot;
        SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("ran"));
        slot->Start();
        const ScriptRuntime::GCHandleNumber weak = ScriptRuntime::NewWeakHandle(slot.GetObject());
        // From here on the stepper alone keeps the routine, and has to keep it until it has run.
        if (c.dropBeforeItRuns)
            slot = nullptr;
        Steps(1);
        if (c.replace)
            SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("next"));
        else
            slot = nullptr;
        // Releases may be put off, so they are carried out before the handle is looked at.
        ScriptRuntime::DrainDeferredReleases();
        // Only the last case gets a collection; in the other two the routine must be gone without
        // one.
        if (c.collect)
            ScriptRuntime::CollectGarbage();
        EXPECT_EQ(ScriptRuntime::GetHandleTarget(weak), nullptr);
        ScriptRuntime::FreeHandle(weak);
    }
}

// Moves one object from the deferred queue to the list and back. Each renewal must leave it in one
// place only, or it would be advanced twice in a step.
TEST_F(SimulationRoutineTest, AnEndedDeferredRoutineRenewedIntoTheListRunsThereAndCanBeDeferredAgain)
{
    Ref<SimulationRoutine> slot;
    SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("deferred"));
    slot->Start();
    Steps(1);
    SimulationRoutine* ended = slot.Get();
    SimulationRoutine::Renew(slot, m_Owner.Get(), NullThreeTimes());
    ASSERT_EQ(slot.Get(), ended);
    // A count of 1 shows that the routine is listed and no longer counted among the deferred.
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 1);
    slot->Start();
    Steps(4);
    EXPECT_TRUE(slot->get_stopped());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
    // Nothing but the slot holds it once the list dropped it.
    EXPECT_EQ(ScriptRuntime::GetReferenceCount(slot.GetObject()), 1);
    SimulationRoutine::RenewDeferred(slot, m_Owner.Get(), Once("deferred again"));
    EXPECT_EQ(slot.Get(), ended);
    slot->Start();
    Steps(1);
    // Six successive steps with one entry each: the deferred run in step 1, the listed body in 2
    // to 5, and the second deferred run in 6.
    EXPECT_EQ(Trace(), (std::vector<std::string>{"deferred@1", "a@2", "b@3", "c@4", "d@5", "deferred again@6"}));
}

// An exception from a deferred body leaves the step at once. What ran before it is not repeated,
// the thrower counts as stopped, and the routines behind it stay queued for the next step.
TEST_F(SimulationRoutineTest, ADeferredRoutineThatThrowsEndsTheStepAndThoseAfterItRunAtTheNext)
{
    Ref<SimulationRoutine> ran;
    Ref<SimulationRoutine> thrower;
    Ref<SimulationRoutine> after;
    SimulationRoutine::RenewDeferred(ran, m_Owner.Get(), Once("ran"));
    // Once notes the name before it calls the callback, so "thrower@1" is in the trace even though
    // the body throws.
    SimulationRoutine::RenewDeferred(thrower, m_Owner.Get(),
                                     Once("thrower", [] { ScriptRuntime::ThrowInvalidOperation("no"); }));
    SimulationRoutine::RenewDeferred(after, m_Owner.Get(), Once("after"));
    for (const Ref<SimulationRoutine>& routine : {ran, thrower, after})
        routine->Start();
    // The exception passes through Step to its caller. The step still counts, which is why "after"
    // runs in step 2.
    EXPECT_ANY_THROW(Steps(1));
    EXPECT_EQ(Trace(), (std::vector<std::string>{"ran@1", "thrower@1"}));
    Steps(1);
    EXPECT_EQ(Trace(), (std::vector<std::string>{"ran@1", "thrower@1", "after@2"}));
    for (const Ref<SimulationRoutine>& routine : {ran, thrower, after})
        EXPECT_TRUE(routine->get_stopped());
    EXPECT_EQ(m_Stepper->get_RoutineCount(), 0);
}
} // namespace GameTests

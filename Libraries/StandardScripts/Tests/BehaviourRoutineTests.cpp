// Routines a behaviour owns and the step builders: sets only where steps are left, hosts while
// initialising and after, the timed notification and the waiting routines.
#include "Libraries/StandardScripts/Behaviours/BehaviourWaits.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/AwaitableGroups.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "ScriptAPI/Core/Time.h"

namespace StandardScriptsTests
{
using Ostrevan::RoutineHandle;
using Ostrevan::RoutineSet;
using Strings = std::vector<std::string>;
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;

namespace BehaviourRoutineTestsCpp
{
// Records a tick, then waits a frame, without end. The handle completes only if it is finished
// from outside or its host stops it.
Ref<IEnumerator> Ticking(const char* name)
{
    for (;;)
    {
        LifeRecorder::Record(std::string(name) + " tick");
        co_yield nullptr;
    }
}

// Has no yield, so it completes in its first step. The body runs at that step and not when the
// routine is made, so the recorded name shows when the step was reached.
Ref<IEnumerator> NotedStep(const char* name)
{
    LifeRecorder::Record(name);
    co_return;
}

// Marks the time before and after waiting on the given value; "resumed" appears only when that
// wait is over.
Ref<IEnumerator> YieldingOnce(Ref<System::Object> value)
{
    LifeRecorder::Record("yield");
    co_yield value;
    LifeRecorder::Record("resumed");
}

Ref<System::Object> O(const Ref<System::Object>& value)
{
    return value;
}

class BehaviourRoutineTest : public StandardScriptsFixture
{
protected:
    void SetUp() override
    {
        StandardScriptsFixture::SetUp();
        m_Host = Make("Host")->AddComponent<RoutineHost>();
    }
    Ref<RoutineHandle> Start(Ref<IEnumerator> routine)
    {
        return RoutineHandle::Start(Ref<QuarnEngine::Object>(m_Host), Ref<System::Object>(routine), {});
    }
    // Counts the sets lying idle in the pool: renting one lowers it and releasing raises it, so an
    // unchanged count means nothing stayed rented.
    static int32_t PooledSets() { return RoutineSet::get_Pool()->get_Count(); }

    Ref<RoutineHost> m_Host;
};

TEST_F(BehaviourRoutineTest, BuildersRentASetOnlyForStepsThatAreLeft)
{
    Ref<System::Object> completed(Ostrevan::Routine::get_Completed());
    Ref<System::Object> completedEnumerator(Ostrevan::Routine::get_CompletedEnumerator());
    Ref<ValueStub> source = ScriptRuntime::New<ValueStub>();
    // With an empty pool, a set rented and kept would leave the count at 0 and go unnoticed. One
    // idle set makes such a rent visible.
    RoutineSet::Rent()->Release(); // the pool holds a set
    int32_t pooled = PooledSets();
    // With no step left, the result is the shared completed object itself rather than an empty
    // set.
    EXPECT_EQ(RoutineSet::Of(completed, completed).GetObject(), completed.GetObject());
    EXPECT_EQ(RoutineSet::Of4(completedEnumerator, O(Ref<System::Object>(source)), completed, completed).GetObject(),
              completed.GetObject())
        << "value sources are left out too";
    EXPECT_EQ(PooledSets(), pooled) << "no set stays rented";

    Ref<IEnumerable> routine = ScriptRuntime::New<Ostrevan::WaitUntilCompletedRoutine>(Ref<Ostrevan::IAwaitable>());
    // A single argument comes back as it is, whether routine or array; no set is rented to wrap
    // it.
    EXPECT_EQ(RoutineSet::Of(routine).GetObject(), routine.GetObject());
    Ref<System::Array<System::Object>> steps = System::Array<System::Object>::New(2);
    EXPECT_EQ(RoutineSet::Of(steps).GetObject(), steps.GetObject());
    EXPECT_EQ(PooledSets(), pooled);

    // Of the two steps the completed one is left out and null is kept, so the set holds one.
    Ref<RoutineSet> set = ScriptRuntime::Cast<RoutineSet>(RoutineSet::Of(Ref<System::Object>(), completed));
    EXPECT_EQ(set->get_Count(), 1) << "null is a step (one frame)";
    // The set already holds the null step. The noted routine makes two, the five completed ones
    // are left out, and the same set is returned instead of a new one around it.
    Ref<System::Object> same = RoutineSet::Of7(Ref<System::Object>(set), O(Ref<System::Object>(NotedStep("x"))), completed,
                                               completed, completed, completed, completed);
    EXPECT_EQ(same.GetObject(), set.GetObject()) << "a first step that is a set collects the others";
    EXPECT_EQ(set->get_Count(), 2);
    // Nothing runs this set, so the test hands it back to the pool itself.
    set->Release();
}

TEST_F(BehaviourRoutineTest, OfNullAndARoutineWaitsAFrameThenRunsTheRoutine)
{
    // The null step takes up one frame. In that same frame the noted step runs and completes, and
    // the outer routine resumes, so both events appear after a single RunFrame.
    Ref<RoutineHandle> handle =
        Start(YieldingOnce(RoutineSet::Of(Ref<System::Object>(), Ref<System::Object>(NotedStep("step")))));
    EXPECT_EQ(TakeEvents(), Strings{"yield"});
    RunFrame();
    EXPECT_EQ(TakeEvents(), (Strings{"step", "resumed"}));
    EXPECT_EQ(handle->get_Status(), 2);
}

TEST_F(BehaviourRoutineTest, ARoutineStartedWhileInitialisingRunsOnTheRunnerAndOneStartedAfterStopsWithTheBehaviour)
{
    // The gate holds the recorder at status 1, so the first routine below starts during the
    // initialisation and the second after it.
    Ref<LifeRecorder> life = MakeRecorder("Life", LifeRecorder::kGate);
    ASSERT_EQ(life->get_status(), 1);
    Ref<RoutineHandle> early = life->StartRoutine(Ticking("early"));
    RunFrame();
    RunFrame();
    EXPECT_EQ(early->get_Status(), 1);
    life->m_Gate->Complete();
    ASSERT_EQ(life->get_status(), 2);
    Ref<RoutineHandle> late = life->StartRoutine(Ticking("late"));
    // Drops the ticks so far, including those made at the start of a routine, so the counts below
    // cover just the frame after disabling.
    TakeEvents();
    life->set_enabled(false);
    RunFrame();
    Strings events = TakeEvents();
    // Ticks are counted by name because disabling the behaviour records an event of its own in the
    // same list.
    EXPECT_EQ(std::count(events.begin(), events.end(), "early tick"), 1) << "hosted by the runner";
    EXPECT_EQ(std::count(events.begin(), events.end(), "late tick"), 0);
    // Being stopped with its behaviour also leaves a handle at 2, while the routine on the runner
    // still reads 1.
    EXPECT_EQ(late->get_Status(), 2);
    EXPECT_EQ(early->get_Status(), 1);
    // It would tick on the runner forever, as disabling the behaviour doesn't reach it.
    early->Finish();
}

TEST_F(BehaviourRoutineTest, NotifyChangedAtNotifiesOneFrameAfterGameTimeReachedTheTime)
{
    Ref<LifeRecorder> life = MakeRecorder("Life");
    // Negative means "not notified yet"; the callback overwrites it with the game time at which it
    // ran.
    float notifiedAt = -1.0f;
    life->AddChangeListener(Ostrevan::ChangeCallback::FromLambda(
        [&notifiedAt](Ostrevan::IChangeSource*) { notifiedAt = QuarnEngine::Time::get_time(); }));
    float now = QuarnEngine::Time::get_time();
    // A time already past doesn't notify inside the call: the value is still -1 right after it and
    // is set in the next frame.
    life->NotifyChangedAt(now - 1.0f);
    EXPECT_EQ(notifiedAt, -1.0f);
    RunFrame();
    EXPECT_GT(notifiedAt, now) << "after one frame";

    notifiedAt = -1.0f;
    float target = QuarnEngine::Time::get_time() + 2.0f;
    life->NotifyChangedAt(target);
    int frames = 0;
    // The limit of 200 frames keeps a notification that never comes from hanging the test; the
    // value is then still -1 and the last check fails.
    while (notifiedAt < 0.0f && frames < 200)
    {
        RunFrame();
        ++frames;
        // As long as nothing has been notified, game time may not have run 0.1 past the target, so
        // a late notification fails here and an early one at the end.
        if (notifiedAt < 0.0f)
            EXPECT_LT(QuarnEngine::Time::get_time(), target + 0.1f) << "at most one frame beyond the time";
    }
    EXPECT_GE(notifiedAt, target);
}

TEST_F(BehaviourRoutineTest, WaitsEndOnlyForACompletedTargetOrAnEndedTaskAndStartAgainWhenEnumeratedAgain)
{
    Ref<LifeRecorder> life = MakeRecorder("Life");
    Ref<Ostrevan::Signal> failed = ScriptRuntime::New<Ostrevan::Signal>();
    // A failed target doesn't end the wait; only completion does. The routine on it is still
    // running after the frames below.
    failed->Status = 3;
    Ref<Ostrevan::Signal> later = ScriptRuntime::New<Ostrevan::Signal>();
    Ref<RoutineHandle> onFailed = life->StartRoutine(life->WaitUntilCompleted(Ref<Ostrevan::IAwaitable>(failed)));
    // A wait without a target never ends either, so it has to be finished by hand.
    Ref<RoutineHandle> onNull = life->StartRoutine(life->WaitUntilCompleted({}));
    Ref<IEnumerable> wait = life->WaitUntilCompleted(Ref<Ostrevan::IAwaitable>(later));
    Ref<RoutineHandle> first = life->StartRoutine(wait);
    Ref<QuarnEngine::GameObject> taskObject = Make("Task");
    Ref<TestTask> task = taskObject->AddComponent<TestTask>();
    // The body never ends by itself, so the destruction of its object is the only thing here that
    // can end the task.
    task->m_BodyKind = TestTask::kEndless;
    task->Run(0, {});
    Ref<RoutineHandle> onTask = life->StartRoutine(Ostrevan::ExtendedBehaviour::WaitUntilTaskEnded(task));
    RunFrame();
    RunFrame();
    EXPECT_EQ(onFailed->get_Status(), 1);
    EXPECT_EQ(onNull->get_Status(), 1);
    EXPECT_EQ(first->get_Status(), 1);
    EXPECT_EQ(onTask->get_Status(), 1);
    QuarnEngine::Object::Destroy(taskObject);
    later->Complete();
    RunFrame();
    RunFrame();
    EXPECT_EQ(first->get_Status(), 2);
    EXPECT_EQ(onTask->get_Status(), 2) << "a destroyed task has ended";

    // Enumerating a wait that has already run gives a new enumerator starting from the beginning.
    // Its target is completed by now, so the first MoveNext returns false at once.
    Ref<IEnumerator> again = wait->GetEnumerator();
    EXPECT_NE(again.GetObject(), wait.GetObject()) << "a fresh copy";
    EXPECT_FALSE(again->MoveNext());
    // These two waits have nothing that could end them, so the test finishes their routines
    // itself.
    onFailed->Finish();
    onNull->Finish();
}

} // namespace BehaviourRoutineTestsCpp

} // namespace StandardScriptsTests

// The refresh scheduler's pass: smallest key first until the queue is empty (work queued during the pass
// included), cancelled entries, quitting, failing callbacks and a runner made again.
#include "Libraries/StandardScripts/Refresh/RefreshScheduler.h"
#include "Libraries/StandardScripts/Tests/RefreshTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/Application.h"

#include <climits>
#include <functional>

namespace StandardScriptsTests
{
using Ostrevan::RefreshScheduler;
using Ostrevan::SimpleCallback;
using Strings = std::vector<std::string>;

// The helpers are public because the cases' lambdas call them through a RefreshSchedulerTest
// reference, which protected access would refuse even inside a derived test.
class RefreshSchedulerTest : public StandardScriptsFixture
{
public:
    Ref<CallbackProbe> Probe(const char* name) { return Make(name)->AddComponent<CallbackProbe>(); }
    // Each call makes a new object with its own probe, so the name in a recorded event tells which
    // entry ran.
    Ref<SimpleCallback> Runs(const char* name) { return SimpleCallback::Bind<&CallbackProbe::Ran>(Probe(name).Get()); }
    // The handle comes back for Cancel to use. It is null when the scheduler takes no more work.
    Ref<Ostrevan::RefreshHandle> Schedule(const char* name, int32_t phase, int32_t order)
    {
        return RefreshScheduler::Schedule(Runs(name), phase, order, 0);
    }
};

TEST_F(RefreshSchedulerTest, APassRunsTheQueueEmptyInKeyOrder)
{
    // A case fills the queue in arrange, and events is the whole record of the one frame that
    // follows, in order.
    struct Case
    {
        const char* what;
        std::function<void(RefreshSchedulerTest&)> arrange;
        Strings events;
    };
    const Case cases[] = {
        {"work queued during the pass runs in it, after smaller keys",
         [](RefreshSchedulerTest& test) {
             // The probe is made outside the lambda, so the pass itself only queues work. Orders
             // run 3 (B), 5 (the lambda), 7 (C), 9 (D): C is queued while 5 runs and still goes
             // before D, which waited from the start.
             Ref<SimpleCallback> late = test.Runs("C");
             test.Schedule("D", 0, 9);
             RefreshScheduler::Schedule(SimpleCallback::FromLambda([late] {
                                            LifeRecorder::Record("A queues C");
                                            RefreshScheduler::Schedule(late, 0, 7, 0);
                                        }),
                                        0, 5, 0);
             test.Schedule("B", 0, 3);
         },
         {"B ran 0", "A queues C", "C ran 0", "D ran 0"}},
        {"the largest phase runs after every phase-0 entry, also one with a larger order",
         [](RefreshSchedulerTest& test) {
             // Phase is compared before order: A has the largest order but phase 0, so it precedes
             // Z, whose order is 0. The number Z records is its phase, INT_MAX.
             test.Schedule("Z", INT_MAX, 0);
             test.Schedule("A", 0, INT_MAX);
             test.Schedule("B", 0, -100);
         },
         {"B ran 0", "A ran 0", "Z ran 2147483647"}},
        {"phases queued during the pass are relative to the running one's",
         [](RefreshSchedulerTest& test) {
             // Inner is asked for at phase 2 while phase 3 runs, so it lands at 3 + 2 = 5, after
             // Other at 4. Taken as an absolute phase 2 it would have run first.
             Ref<SimpleCallback> inner = test.Runs("Inner");
             RefreshScheduler::Schedule(SimpleCallback::FromLambda([inner] { RefreshScheduler::Schedule(inner, 2, 0, 0); }),
                                        3, 0, 0);
             test.Schedule("Other", 4, 0);
         },
         {"Other ran 4", "Inner ran 5"}},
        {"a cancelled entry never runs",
         [](RefreshSchedulerTest& test) {
             // The entry with the smaller key is the one cancelled, so the pass has to get past it
             // to reach B.
             Ref<Ostrevan::RefreshHandle> cancelled = test.Schedule("A", 0, 0);
             test.Schedule("B", 0, 1);
             RefreshScheduler::Cancel(cancelled);
         },
         {"B ran 0"}},
        {"after quitting nothing is queued; what was queued before still runs",
         [](RefreshSchedulerTest& test) {
             test.Schedule("Before", 0, 0);
             // Raising the event by hand puts the scheduler in its quitting state without ending
             // the test program. From then on Schedule answers with a null handle.
             QuarnEngine::Application::quitting->Invoke();
             EXPECT_TRUE(test.Schedule("After", 0, 0).IsNull());
         },
         {"Before ran 0"}},
        {"a runner made again after the first was destroyed runs the entries queued before",
         [](RefreshSchedulerTest& test) {
             // The queue outlives the runner object: Early is queued, its runner destroyed, and
             // scheduling Late makes a new runner that finds both.
             test.Schedule("Early", 0, 0);
             Ref<QuarnEngine::GameObject> first = RefreshScheduler::get_RunnerObject();
             // A failed ASSERT leaves just this lambda; the loop below would still go on to run
             // the frame.
             ASSERT_TRUE(first);
             QuarnEngine::Object::DestroyImmediate(first);
             EXPECT_FALSE(RefreshScheduler::get_RunnerObject());
             test.Schedule("Late", 0, 1);
             EXPECT_TRUE(RefreshScheduler::get_RunnerObject());
         },
         {"Early ran 0", "Late ran 0"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.arrange(*this);
        // Scheduling must not run anything itself. Taking the events here also empties the record,
        // so the next comparison sees the frame's events alone.
        EXPECT_EQ(TakeEvents(), Strings{}) << "nothing runs before the runner's frame";
        RunFrame();
        EXPECT_EQ(TakeEvents(), c.events);
        // The phase has to fall back to 0 after a pass, since later requests are counted from it.
        EXPECT_EQ(RefreshScheduler::CurrentPhase, 0);
        // The scheduler's state is static and would reach the next case, for example the quitting
        // state, under which Early could not be queued.
        RefreshScheduler::ResetForTests();
    }
}

TEST_F(RefreshSchedulerTest, ARaisingCallbackIsLoggedOnceWithItsTargetAndThePassGoesOn)
{
    Ref<CallbackProbe> raiser = Probe("R");
    // The raising entry has the smaller phase, 3 against 5, so A running at all shows that the
    // pass survived the exception.
    RefreshScheduler::Schedule(SimpleCallback::Bind<&CallbackProbe::Raise>(raiser.Get()), 3, 0, 0);
    Schedule("A", 5, 0);
    // The pass is called directly, without a frame, so an exception that got out of it would end
    // up in this test.
    RefreshScheduler::RunDue();
    EXPECT_EQ(TakeEvents(), (Strings{"R raises", "A ran 5"}));
    // The phase is put back even though a callback raised during the pass.
    EXPECT_EQ(RefreshScheduler::CurrentPhase, 0);
    ASSERT_EQ(CountLogged("scheduled callback failed"), 1);
    // The log entry must carry the probe component's instance ID, which ties the message to the
    // object whose callback failed.
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (std::string(entry.message.c_str()).find("scheduled callback failed") != std::string::npos)
            EXPECT_EQ(entry.instanceID, raiser->GetInstanceID());
}

TEST_F(RefreshSchedulerTest, ProfilingCachesOneSampleNamePerMethodAndTargetType)
{
    Ref<CallbackProbe> probe = Probe("P");
    Ref<System::String> first = RefreshScheduler::SampleNameOf(SimpleCallback::Bind<&CallbackProbe::Ran>(probe.Get()));
    // A second probe on another object: the name depends on method and target type, not on the
    // instance.
    Ref<System::String> again = RefreshScheduler::SampleNameOf(SimpleCallback::Bind<&CallbackProbe::Ran>(Probe("Q").Get()));
    Ref<System::String> other = RefreshScheduler::SampleNameOf(SimpleCallback::Bind<&CallbackProbe::Raise>(probe.Get()));
    EXPECT_EQ(first->ToUtf8(), "CallbackProbe::Ran (refresh)");
    // Object identity is compared, not text, since an equal string built anew would pass a text
    // comparison without any caching.
    EXPECT_EQ(again.GetObject(), first.GetObject()) << "the cached text";
    EXPECT_EQ(other->ToUtf8(), "CallbackProbe::Raise (refresh)");
}
} // namespace StandardScriptsTests

// The behaviour base's life through the initialisation batch: initialisation by a routine on the global
// runner while the behaviour stays enabled, activation once it completed, failures, re-enabling,
// subscriptions made in Awake, a behaviour enabled from another's enable, destruction and single instances.
#include "Libraries/StandardScripts/Behaviours/ComponentRegistry.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::StatusCallback;
using Strings = std::vector<std::string>;

class ExtendedBehaviourTest : public StandardScriptsFixture
{
protected:
    // A status listener recording "<name> told <status>".
    static Ref<StatusCallback> Listener(const char* name)
    {
        // Copied into a string that the lambda captures by value, so the callback doesn't depend
        // on how long the caller's text lives.
        std::string label = name;
        return StatusCallback::FromLambda([label](Ostrevan::IAwaitable* awaitable) {
            // The status is read at the moment of the notification, so the event shows what a
            // listener sees then, not what the behaviour ends up with.
            LifeRecorder::Record(label + " told " + std::to_string(awaitable->get_Status()));
        });
    }
};

TEST_F(ExtendedBehaviourTest, LifeRunsThroughInitialisationActivationAndBackWhenEnabledOutsideABatch)
{
    Ref<LifeRecorder> life = MakeRecorder("Life", LifeRecorder::kOneFrame);
    Ref<Ostrevan::InitializationBatch> runner = Ostrevan::InitializationBatch::get_Runner();
    ASSERT_TRUE(runner);
    // The recorder has already begun to initialise when it gets this listener, so the first status
    // the listener reports is 2.
    life->add_StatusChanged(Listener("Life"));
    // One action on the same recorder and what must hold after it. The steps build on each other,
    // so their order matters.
    struct Step
    {
        const char* what;
        // A plain function pointer: the lambdas can't capture anything and get the fixture and the
        // recorder as arguments.
        void (*act)(StandardScriptsFixture&, LifeRecorder&);
        int32_t status;
        bool enabled;
        Strings events;
    };
    // Disabling deactivates but leaves the status at 2. That is why the last step gives only
    // activate and refresh and no second initialize. In the second step the listener comes after
    // the activation, so it finds a behaviour that is already active when told 2.
    const Step steps[] = {
        {"made: initialising, still enabled, its routine on the runner", [](StandardScriptsFixture&, LifeRecorder&) {}, 1,
         true, {}},
        {"a frame: the routine completes, then activation, then the listeners",
         [](StandardScriptsFixture& test, LifeRecorder&) { test.RunFrame(); }, 2, true,
         {"Life initialized", "Life activate", "Life refresh", "Life told 2"}},
        {"disabled: deactivated", [](StandardScriptsFixture&, LifeRecorder& l) { l.set_enabled(false); }, 2, false,
         {"Life deactivate"}},
        {"enabled again: activated without a new initialisation",
         [](StandardScriptsFixture&, LifeRecorder& l) { l.set_enabled(true); }, 2, true,
         {"Life activate", "Life refresh"}},
    };
    // Taken before the loop, so that the empty list of the first step means nothing happened after
    // the making itself.
    EXPECT_EQ(TakeEvents(), Strings{"Life initialize"});
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(*this, *life);
        EXPECT_EQ(life->get_Status(), step.status);
        EXPECT_EQ(life->get_enabled(), step.enabled);
        EXPECT_EQ(TakeEvents(), step.events);
    }
    // The handle is dropped once the routine has completed; while initialisation is running it can
    // be fetched, as the test with the destroyed behaviour does.
    EXPECT_TRUE(life->get_InitializationRoutine().IsNull());
    EXPECT_EQ(Ostrevan::InitializationBatch::get_Runner().GetObject(), runner.GetObject()); // one runner

    QuarnEngine::Object::DestroyImmediate(life->get_gameObject());
    // An active behaviour is deactivated before it is uninitialised. One destroyed before its
    // activation records no deactivate.
    EXPECT_EQ(TakeEvents(), (Strings{"Life deactivate", "Life uninitialize"}));
    EXPECT_EQ(life->get_Status(), 0);
    // Covers the whole life above: no step may log anything, and the log text is printed if one
    // did.
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(ExtendedBehaviourTest, RoutineYieldingNothingCompletesInsideTheEnableWhenMade)
{
    Ref<LifeRecorder> life = MakeRecorder("Quick", LifeRecorder::kNothing);
    // Compared before any frame has run, so all three steps happened inside the call that made the
    // recorder.
    EXPECT_EQ(TakeEvents(), (Strings{"Quick initialize", "Quick activate", "Quick refresh"}));
    EXPECT_EQ(life->get_Status(), 2);
    EXPECT_TRUE(life->get_enabled());
    EXPECT_TRUE(life->IsActivated());
}

TEST_F(ExtendedBehaviourTest, FailedInitialisationSwitchesItOffAndARunningOneIsActivatedOnlyWhenItCompletes)
{
    // One recorder fails and one waits at its gate, side by side, so each check on the failed one
    // has its counterpart on a behaviour that is merely not ready yet.
    Ref<LifeRecorder> failed = MakeRecorder("Failed", LifeRecorder::kThrows);
    Ref<LifeRecorder> waiting = MakeRecorder("Waiting", LifeRecorder::kGate);
    EXPECT_EQ(failed->get_Status(), 3);
    EXPECT_EQ(waiting->get_Status(), 1);
    EXPECT_EQ(CountLogged("initialisation failed"), 1); // logged once
    // Enabling a failed behaviour doesn't stick: it reads disabled again right after the call. The
    // error count is checked once more further down, so this attempt must not log a second
    // failure.
    failed->set_enabled(true);
    EXPECT_FALSE(failed->get_enabled()) << "a failed one stays off";
    EXPECT_FALSE(failed->IsActivated());
    EXPECT_TRUE(waiting->get_enabled()) << "a running one stays on";
    EXPECT_FALSE(waiting->IsActivated());
    // Switching off and on in the middle of the initialisation must neither activate the behaviour
    // early nor cut off the running routine, which still completes at its gate below.
    waiting->set_enabled(false);
    waiting->set_enabled(true);
    EXPECT_FALSE(waiting->IsActivated()) << "enabled again while initialising";
    // Drops what was recorded so far, so the list below holds only what the gate sets off.
    TakeEvents();
    // Opening the gate resumes the routine inside this call, so the status and the events can be
    // checked without a frame.
    waiting->m_Gate->Complete();
    EXPECT_EQ(waiting->get_Status(), 2);
    EXPECT_EQ(TakeEvents(), (Strings{"Waiting initialized", "Waiting activate", "Waiting refresh"}));
    EXPECT_EQ(CountLogged("initialisation failed"), 1);

    // Disabled when its routine completes: activated at its next enable.
    Ref<LifeRecorder> later = MakeRecorder("Later", LifeRecorder::kGate);
    // Disabled while still initialising: the routine goes on, and its completion sets the status
    // to 2 but leaves the activation for later.
    later->set_enabled(false);
    TakeEvents();
    later->m_Gate->Complete();
    EXPECT_EQ(later->get_Status(), 2);
    EXPECT_FALSE(later->IsActivated());
    EXPECT_EQ(TakeEvents(), Strings{"Later initialized"});
    later->set_enabled(true);
    // No initialize here: the completed initialisation is kept and only the postponed activation
    // is made up for.
    EXPECT_EQ(TakeEvents(), (Strings{"Later activate", "Later refresh"}));
}

// What a behaviour subscribes in Awake (and leaves in OnDisable) holds through its initialisation, however
// long that takes: the initialisation does not switch it off and on.
TEST_F(ExtendedBehaviourTest, SubscriptionsMadeInAwakeOutliveTheInitialisation)
{
    struct Case
    {
        const char* name;
        int32_t kind;
    };
    // One kind completes inside the first enable, the other a frame later. The subscription from
    // Awake has to survive both.
    const Case cases[] = {{"At once", LifeRecorder::kNothing}, {"Next frame", LifeRecorder::kOneFrame}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The delegate is static and shared by the cases, so it is emptied before a new subscriber
        // is made; otherwise a leftover handler could answer the ping.
        AwakeSubscriber::Pinged = nullptr;
        Ref<AwakeSubscriber> subscriber = MakeRecorder<AwakeSubscriber>(c.name, c.kind);
        // Lets the one-frame kind finish; the other has completed before this.
        RunFrame();
        ASSERT_EQ(subscriber->get_Status(), 2);
        ASSERT_TRUE(subscriber->IsActivated());
        // Throws away the life events, so that only the ping's answer is left to compare.
        TakeEvents();
        // A delegate without subscribers is null, so this fails if the initialisation had run
        // OnDisable on the way. It also guards the Invoke that follows.
        ASSERT_TRUE(AwakeSubscriber::Pinged) << "unsubscribed";
        AwakeSubscriber::Pinged->Invoke();
        EXPECT_EQ(TakeEvents(), Strings{std::string(c.name) + " pinged"});
        subscriber->set_enabled(false);
        EXPECT_FALSE(AwakeSubscriber::Pinged) << "left when disabled";
        QuarnEngine::Object::DestroyImmediate(subscriber->get_gameObject());
    }
    // Static state outlives the test, so it is not left behind for later ones.
    AwakeSubscriber::Pinged = nullptr;
}

// A behaviour that one behaviour's enable enables runs its enable once, without a disable, and is initialised
// and activated once; so does the one whose enable enabled it.
TEST_F(ExtendedBehaviourTest, ABehaviourEnabledFromAnothersEnableRunsEachStepOnce)
{
    // The expected events of one kind of initialisation: those recorded while A's object is
    // switched on, then those of the following frame.
    struct Case
    {
        const char* what;
        int32_t kind;
        Strings made;
        Strings nextFrame;
    };
    // B's enable runs to its end inside A's, before A initialises, so B's events come first. In
    // the second row both routines are left for the next frame and complete in the order they were
    // started, again B before A. A step that ran twice, or a disable in between, would show up as
    // an extra event.
    const Case cases[] = {
        {"initialised at once", LifeRecorder::kNothing,
         {"B initialize", "B activate", "B refresh", "B enable", "A initialize", "A activate", "A refresh", "A enable"},
         {}},
        {"initialised in the next frame", LifeRecorder::kOneFrame,
         {"B initialize", "B enable", "A initialize", "A enable"},
         {"B initialized", "B activate", "B refresh", "A initialized", "A activate", "A refresh"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Made inactive, so the kind can be set and the component switched off before its first
        // enable. Activating the object afterwards starts nothing, as B is still disabled.
        Ref<QuarnEngine::GameObject> second = Make("B", {}, false);
        Ref<EnableRecorder> enabled = second->AddComponent<EnableRecorder>();
        enabled->m_Kind = c.kind;
        enabled->set_enabled(false);
        second->SetActive(true);
        Ref<QuarnEngine::GameObject> first = Make("A", {}, false);
        Ref<EnableRecorder> enabler = first->AddComponent<EnableRecorder>();
        // A is inactive too, since its kind and the behaviour it enables have to be in place
        // before its enable runs.
        enabler->m_Kind = c.kind;
        enabler->m_Enables = enabled;
        TakeEvents();
        // Starts the whole chain: A's enable runs and enables B from inside.
        first->SetActive(true);
        EXPECT_EQ(TakeEvents(), c.made);
        RunFrame();
        EXPECT_EQ(TakeEvents(), c.nextFrame);
        EXPECT_TRUE(enabled->IsActivated());
        EXPECT_TRUE(enabler->IsActivated());
        QuarnEngine::Object::DestroyImmediate(first);
        QuarnEngine::Object::DestroyImmediate(second);
        // Destroying both records events of its own, which would otherwise be counted in the next
        // case.
        TakeEvents();
    }
}

TEST_F(ExtendedBehaviourTest, DestroyedWhileInitialisingFinishesTheRoutineAndResetsTheStatus)
{
    Ref<LifeRecorder> life = MakeRecorder("Doomed", LifeRecorder::kGate);
    // The handle is fetched while the routine runs and kept, so its status can still be read after
    // the behaviour is gone.
    Ref<Ostrevan::RoutineHandle> routine = life->get_InitializationRoutine();
    ASSERT_FALSE(routine.IsNull());
    QuarnEngine::Object::DestroyImmediate(life->get_gameObject());
    // The gate never opened, yet the handle reads 2: finishing a routine from outside counts as
    // completed, so code waiting on it isn't left hanging.
    EXPECT_EQ(routine->get_Status(), 2);
    EXPECT_EQ(life->get_Status(), 0);
    // No deactivate, because the behaviour was never activated.
    EXPECT_EQ(TakeEvents(), (Strings{"Doomed initialize", "Doomed uninitialize"}));
}

TEST_F(ExtendedBehaviourTest, DuplicateSingleInstanceLogsOneErrorAndAThirdAfterTheFirstIsDestroyedNone)
{
    Ref<SingleRecorder> first = MakeRecorder<SingleRecorder>("First");
    Ref<SingleRecorder> second = MakeRecorder<SingleRecorder>("Second");
    // Checked with the type's name and then with the first object's name; the second instance may
    // add only one entry for each.
    EXPECT_EQ(CountLogged("SingleRecorder"), 1);
    EXPECT_EQ(CountLogged("First"), 1); // names the registered object
    EXPECT_TRUE(second->IsActivated());  // still works as a component
    // Both are destroyed and the log is cleared before the third is made, so the third finds no
    // registered instance and an error from it can't hide behind the earlier one.
    QuarnEngine::Object::DestroyImmediate(first->get_gameObject());
    QuarnEngine::Object::DestroyImmediate(second->get_gameObject());
    m_Log.Clear();
    Ref<SingleRecorder> third = MakeRecorder<SingleRecorder>("Third");
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(Ostrevan::ComponentRegistry::get_Instances()->Count(), 1);
    QuarnEngine::Object::DestroyImmediate(third->get_gameObject());
    // Zero after the last destruction shows that neither the duplicate nor the first instance left
    // an entry behind.
    EXPECT_EQ(Ostrevan::ComponentRegistry::get_Instances()->Count(), 0);
}

TEST_F(ExtendedBehaviourTest, ThrowingStatusListenerIsLoggedAndTheNextStillRuns)
{
    Ref<LifeRecorder> life = MakeRecorder("Told");
    // Added before the recording listener, so that one is reached only if the exception is caught
    // for each listener rather than around the whole round.
    life->add_StatusChanged(StatusCallback::FromLambda(
        [](Ostrevan::IAwaitable*) { ScriptRuntime::ThrowInvalidOperation("listener failed"); }));
    life->add_StatusChanged(Listener("Next"));
    TakeEvents();
    life->NotifyStateChanged();
    EXPECT_EQ(CountLogged("listener failed"), 1);
    EXPECT_EQ(TakeEvents(), Strings{"Next told 2"});
}
} // namespace StandardScriptsTests

// The behaviour base's life through the initialisation batch: initialisation by a routine on the global
// runner, activation when enabled after it, failures, re-enabling, destruction and single instances.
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
        std::string label = name;
        return StatusCallback::FromLambda([label](Ostrevan::IAwaitable* awaitable) {
            LifeRecorder::Record(label + " told " + std::to_string(awaitable->get_Status()));
        });
    }
};

TEST_F(ExtendedBehaviourTest, LifeRunsThroughInitialisationActivationAndBackWhenEnabledOutsideABatch)
{
    Ref<LifeRecorder> life = MakeRecorder("Life", LifeRecorder::kOneFrame);
    Ref<Ostrevan::InitializationBatch> runner = Ostrevan::InitializationBatch::get_Runner();
    ASSERT_TRUE(runner);
    life->add_StatusChanged(Listener("Life"));
    struct Step
    {
        const char* what;
        void (*act)(StandardScriptsFixture&, LifeRecorder&);
        int32_t status;
        bool enabled;
        Strings events;
    };
    const Step steps[] = {
        {"made: initialising, disabled, its routine on the runner", [](StandardScriptsFixture&, LifeRecorder&) {}, 1,
         false, {}},
        {"a frame: the routine completes, then activation, then the listeners",
         [](StandardScriptsFixture& test, LifeRecorder&) { test.RunFrame(); }, 2, true,
         {"Life initialized", "Life activate", "Life refresh", "Life told 2"}},
        {"disabled: deactivated", [](StandardScriptsFixture&, LifeRecorder& l) { l.set_enabled(false); }, 2, false,
         {"Life deactivate"}},
        {"enabled again: activated without a new initialisation",
         [](StandardScriptsFixture&, LifeRecorder& l) { l.set_enabled(true); }, 2, true,
         {"Life activate", "Life refresh"}},
    };
    EXPECT_EQ(TakeEvents(), Strings{"Life initialize"});
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        step.act(*this, *life);
        EXPECT_EQ(life->get_Status(), step.status);
        EXPECT_EQ(life->get_enabled(), step.enabled);
        EXPECT_EQ(TakeEvents(), step.events);
    }
    EXPECT_TRUE(life->get_InitializationRoutine().IsNull());
    EXPECT_EQ(Ostrevan::InitializationBatch::get_Runner().GetObject(), runner.GetObject()); // one runner

    QuarnEngine::Object::DestroyImmediate(life->get_gameObject());
    EXPECT_EQ(TakeEvents(), (Strings{"Life deactivate", "Life uninitialize"}));
    EXPECT_EQ(life->get_Status(), 0);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(ExtendedBehaviourTest, RoutineYieldingNothingCompletesInsideTheEnableWhenMade)
{
    Ref<LifeRecorder> life = MakeRecorder("Quick", LifeRecorder::kNothing);
    EXPECT_EQ(TakeEvents(), (Strings{"Quick initialize", "Quick activate", "Quick refresh"}));
    EXPECT_EQ(life->get_Status(), 2);
    EXPECT_TRUE(life->get_enabled());
    EXPECT_TRUE(life->IsActivated());
}

TEST_F(ExtendedBehaviourTest, FailedOrRunningInitialisationKeepsItDisabledWhenEnabled)
{
    Ref<LifeRecorder> failed = MakeRecorder("Failed", LifeRecorder::kThrows);
    Ref<LifeRecorder> waiting = MakeRecorder("Waiting", LifeRecorder::kGate);
    EXPECT_EQ(failed->get_Status(), 3);
    EXPECT_EQ(waiting->get_Status(), 1);
    EXPECT_EQ(CountLogged("initialisation failed"), 1); // logged once
    for (LifeRecorder* life : {failed.Get(), waiting.Get()})
    {
        SCOPED_TRACE(life->get_gameObject()->get_name()->ToUtf8());
        life->set_enabled(true);
        EXPECT_FALSE(life->get_enabled());
        EXPECT_FALSE(life->IsActivated());
    }
    TakeEvents();
    waiting->m_Gate->Complete();
    EXPECT_EQ(waiting->get_Status(), 2);
    EXPECT_EQ(TakeEvents(), (Strings{"Waiting initialized", "Waiting activate", "Waiting refresh"}));
    EXPECT_EQ(CountLogged("initialisation failed"), 1);
}

TEST_F(ExtendedBehaviourTest, DestroyedWhileInitialisingFinishesTheRoutineAndResetsTheStatus)
{
    Ref<LifeRecorder> life = MakeRecorder("Doomed", LifeRecorder::kGate);
    Ref<Ostrevan::RoutineHandle> routine = life->get_InitializationRoutine();
    ASSERT_FALSE(routine.IsNull());
    QuarnEngine::Object::DestroyImmediate(life->get_gameObject());
    EXPECT_EQ(routine->get_Status(), 2);
    EXPECT_EQ(life->get_Status(), 0);
    EXPECT_EQ(TakeEvents(), (Strings{"Doomed initialize", "Doomed uninitialize"}));
}

TEST_F(ExtendedBehaviourTest, DuplicateSingleInstanceLogsOneErrorAndAThirdAfterTheFirstIsDestroyedNone)
{
    Ref<SingleRecorder> first = MakeRecorder<SingleRecorder>("First");
    Ref<SingleRecorder> second = MakeRecorder<SingleRecorder>("Second");
    EXPECT_EQ(CountLogged("SingleRecorder"), 1);
    EXPECT_EQ(CountLogged("First"), 1); // names the registered object
    EXPECT_TRUE(second->IsActivated());  // still works as a component
    QuarnEngine::Object::DestroyImmediate(first->get_gameObject());
    QuarnEngine::Object::DestroyImmediate(second->get_gameObject());
    m_Log.Clear();
    Ref<SingleRecorder> third = MakeRecorder<SingleRecorder>("Third");
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    EXPECT_EQ(Ostrevan::ComponentRegistry::get_Instances()->Count(), 1);
    QuarnEngine::Object::DestroyImmediate(third->get_gameObject());
    EXPECT_EQ(Ostrevan::ComponentRegistry::get_Instances()->Count(), 0);
}

TEST_F(ExtendedBehaviourTest, ThrowingStatusListenerIsLoggedAndTheNextStillRuns)
{
    Ref<LifeRecorder> life = MakeRecorder("Told");
    life->add_StatusChanged(StatusCallback::FromLambda(
        [](Ostrevan::IAwaitable*) { ScriptRuntime::ThrowInvalidOperation("listener failed"); }));
    life->add_StatusChanged(Listener("Next"));
    TakeEvents();
    life->NotifyStateChanged();
    EXPECT_EQ(CountLogged("listener failed"), 1);
    EXPECT_EQ(TakeEvents(), Strings{"Next told 2"});
}
} // namespace StandardScriptsTests

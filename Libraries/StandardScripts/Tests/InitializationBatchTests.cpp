// Initialisation batches: queued initialisations and activations at the outermost end, pulling a queued
// object forward, skipped destroyed objects, unbalanced ends, scopes, and the global runner.
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"

#include <algorithm>
#include <utility>

namespace StandardScriptsTests
{
using Ostrevan::InitializationBatch;
using Strings = std::vector<std::string>;

// Opens and ends initialisation batches and checks what queued objects do, and when. LifeRecorder
// components write their initialize, activate and refresh steps to an event list, which TakeEvents
// hands over and empties, so each check sees only what happened since the last one. The batch
// depth and the runner are static state, so every test has to leave its batches ended.
class InitializationBatchTest : public StandardScriptsFixture
{
protected:
    static size_t IndexOf(const Strings& events, const char* event)
    {
        // An event that is missing gives events.size(), one past the last valid index, so a
        // presence check compares the result with that size.
        return static_cast<size_t>(std::find(events.begin(), events.end(), event) - events.begin());
    }
};

TEST_F(InitializationBatchTest, NestedBatchesActOnlyAtTheOutermostEndInitialisationsFirst)
{
    InitializationBatch::Scope outer = InitializationBatch::Begin();
    Ref<LifeRecorder> first = MakeRecorder("First");
    Ref<QuarnEngine::GameObject> later;
    {
        InitializationBatch::Scope inner = InitializationBatch::Begin();
        later = Make("Later", {}, false);
        later->AddComponent<LifeRecorder>();
        // Asked for between the two recorders, yet it must take effect after both, because
        // activations wait for the initialisations whatever the order of the calls.
        InitializationBatch::ActivateGameObject(later);
        Ref<LifeRecorder> second = MakeRecorder("Second");
        EXPECT_EQ(second->get_Status(), 1);
        EXPECT_TRUE(second->get_enabled()) << "queued, and still enabled";
        EXPECT_FALSE(second->IsActivated());
    } // the inner end does nothing
    // The inner scope took the depth from 2 to 1 when it closed; only the step to 0 runs the
    // queues.
    EXPECT_EQ(InitializationBatch::get_Depth(), 1);
    EXPECT_EQ(first->get_Status(), 1);
    EXPECT_FALSE(later->get_activeSelf());
    EXPECT_TRUE(TakeEvents().empty());

    outer.Dispose();
    Strings events = TakeEvents();
    // Only the first six events are compared, since those of Later follow them. Each object runs
    // through its three steps before the next one starts.
    EXPECT_EQ(Strings(events.begin(), events.begin() + 6),
              (Strings{"First initialize", "First activate", "First refresh", "Second initialize", "Second activate",
                       "Second refresh"}));
    EXPECT_LT(IndexOf(events, "Second refresh"), IndexOf(events, "Later initialize")); // activations after
    EXPECT_NE(IndexOf(events, "Later activate"), events.size());
    EXPECT_TRUE(later->get_activeSelf());
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
}

TEST_F(InitializationBatchTest, ObjectAskedForAgainWhileQueuedStartsAtOnceAndOnlyOnce)
{
    InitializationBatch::Scope scope = InitializationBatch::Begin();
    Ref<LifeRecorder> life = MakeRecorder("Pulled");
    EXPECT_TRUE(TakeEvents().empty());
    // Asking again for an object that is still queued starts it inside this call, with the batch
    // still open. The end must then find nothing left to do for it, or the steps would run twice.
    InitializationBatch::Register(Ref<Ostrevan::IInitializable>(life), false);
    EXPECT_EQ(TakeEvents(), (Strings{"Pulled initialize", "Pulled activate", "Pulled refresh"}));
    scope.Dispose();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(InitializationBatchTest, DestroyedQueuedObjectsAreSkippedAtTheEnd)
{
    InitializationBatch::Scope scope = InitializationBatch::Begin();
    Ref<LifeRecorder> life = MakeRecorder("Gone");
    Ref<QuarnEngine::GameObject> hidden = Make("Hidden", {}, false);
    InitializationBatch::ActivateGameObject(hidden);
    // A null object is accepted too: it must neither raise here nor leave a log entry at the end.
    InitializationBatch::ActivateGameObject(Ref<QuarnEngine::GameObject>());
    QuarnEngine::Object::DestroyImmediate(life->get_gameObject());
    QuarnEngine::Object::DestroyImmediate(hidden);
    // Drops whatever the destruction itself recorded, so the check after Dispose sees only events
    // caused by the end of the batch.
    TakeEvents();
    scope.Dispose();
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
}

TEST_F(InitializationBatchTest, EndWithoutBeginRaisesAndLeavesTheDepthAtZero)
{
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { InitializationBatch::End(); }).className, "InvalidOperationException");
    // The refused End must not take the depth to -1, or the Begin below would only bring it back
    // to 0 and get_IsBatching would be false.
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
    InitializationBatch::Scope scope = InitializationBatch::Begin();
    EXPECT_TRUE(InitializationBatch::get_IsBatching());
    scope.Dispose();
    EXPECT_FALSE(InitializationBatch::get_IsBatching());
}

TEST_F(InitializationBatchTest, MovedScopeEndsTheBatchOnceAndAnUnbalancedEndInADestructorIsLogged)
{
    {
        InitializationBatch::Scope first = InitializationBatch::Begin();
        InitializationBatch::Scope moved = std::move(first);
        first.Dispose(); // the moved-from scope ends nothing
        EXPECT_EQ(InitializationBatch::get_Depth(), 1);
    } // ends once, at the scope that owns it
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    {
        InitializationBatch::Scope scope = InitializationBatch::Begin();
        // Depth goes 1, 0, and then the scope's destructor finds nothing to end. An exception
        // leaving a destructor would normally terminate the program, so the error is expected in
        // the log instead.
        InitializationBatch::End(); // someone else ended it: the scope's own end finds none open
    }
    EXPECT_EQ(InitializationBatch::get_Depth(), 0);
    EXPECT_EQ(CountLogged("never begun"), 1);
}

TEST_F(InitializationBatchTest, OneRunnerIsMadeAndMadeAgainAfterItWasDestroyed)
{
    // No batch is open here, and registering this first recorder is enough to bring the runner
    // into being.
    MakeRecorder("A");
    Ref<InitializationBatch> runner = InitializationBatch::get_Runner();
    ASSERT_TRUE(runner);
    MakeRecorder("B");
    EXPECT_EQ(InitializationBatch::get_Runner().GetObject(), runner.GetObject());
    QuarnEngine::Object::DestroyImmediate(runner->get_gameObject());
    // Asking for the runner does not make one: it stays null after the destruction until the next
    // recorder needs it.
    EXPECT_TRUE(InitializationBatch::get_Runner().IsNull());
    MakeRecorder("C");
    ASSERT_TRUE(InitializationBatch::get_Runner());
    EXPECT_NE(InitializationBatch::get_Runner().GetObject(), runner.GetObject());
}
} // namespace StandardScriptsTests

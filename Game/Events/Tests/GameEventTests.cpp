// The game event: order, duplicates, removal by a fresh equal callback, changes made while raising, a
// throwing callback and a null entry.
#include "Game/Events/GameEvent.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "StandIns/ScriptRuntime/GarbageCollector.h"
#include "StandIns/ScriptRuntime/Heap.h"

#include <string>
#include <vector>

namespace GameTests
{
using Brenvik::GameEvent;
using ScriptRuntime::Ref;

namespace
{
using Action = System::Action<>;

// Subscribers that record their runs and, when asked, change the event while it raises.
std::string s_Runs;
Ref<GameEvent> s_Event;
std::string s_ActionOfA; // "", "remove self", "add D", "throw"

void RunD()
{
    s_Runs += "D";
}
void RunC()
{
    s_Runs += "C";
}
void RunB()
{
    s_Runs += "B";
    if (s_ActionOfA == "B throws")
        ScriptRuntime::RaiseNew<System::InvalidOperationException>("B failed");
}
void RunA()
{
    s_Runs += "A";
    if (s_ActionOfA == "remove self")
        GameEvent::op_Subtraction(s_Event, Action::Static<&RunA>());
    else if (s_ActionOfA == "remove C")
        GameEvent::op_Subtraction(s_Event, Action::Static<&RunC>());
    else if (s_ActionOfA == "add D")
        GameEvent::op_Addition(s_Event, Action::Static<&RunD>());
}

using GameEventTest = ScriptAPIFixtures::ScriptAPIFixture;
} // namespace

TEST_F(GameEventTest, RaiseRunsCallbacksAsListedWhenChangedDuringRaise)
{
    struct Case
    {
        const char* actionOfA;
        const char* subscribed; // callbacks added in this order
        const char* firstPass;
        const char* secondPass;
        const char* raisedClass;
    };
    const Case cases[] = {
        {"", "", "", "", ""},
        {"", "ABC", "ABC", "ABC", ""},
        {"", "AA", "AA", "AA", ""},
        {"remove self", "ABC", "AC", "BC", ""},
        {"remove C", "ABC", "AB", "AB", ""},
        {"add D", "AB", "ABD", "ABD", ""},
        {"B throws", "ABC", "AB", "AB", "InvalidOperationException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.actionOfA) + " / " + c.subscribed);
        s_Event = ScriptRuntime::New<GameEvent>();
        s_ActionOfA = c.actionOfA;
        for (const char* name = c.subscribed; *name != '\0'; ++name)
        {
            Ref<Action> callback = *name == 'A'   ? Action::Static<&RunA>()
                                   : *name == 'B' ? Action::Static<&RunB>()
                                                  : Action::Static<&RunC>();
            EXPECT_EQ(GameEvent::op_Addition(s_Event, callback).Get(), s_Event.Get());
        }
        s_Runs.clear();
        const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy([] { s_Event->Raise(); });
        EXPECT_EQ(s_Runs, c.firstPass);
        EXPECT_EQ(raised.className, c.raisedClass);
        s_ActionOfA = c.actionOfA == std::string("B throws") ? "B throws" : "";
        s_Runs.clear();
        ScriptAPIFixtures::RaisedBy([] { s_Event->Raise(); });
        EXPECT_EQ(s_Runs, c.secondPass);
    }
    s_Event = Ref<GameEvent>();
}

TEST_F(GameEventTest, OneRemovalUndoesOneAdditionWhenCallbackIsDuplicated)
{
    s_Event = ScriptRuntime::New<GameEvent>();
    s_ActionOfA.clear();
    GameEvent::op_Addition(s_Event, Action::Static<&RunA>());
    GameEvent::op_Addition(s_Event, Action::Static<&RunA>());
    GameEvent::op_Subtraction(s_Event, Action::Static<&RunA>()); // a fresh, equal callback
    GameEvent::op_Subtraction(s_Event, Action::Static<&RunB>()); // never added: nothing
    s_Runs.clear();
    s_Event->Raise();
    EXPECT_EQ(s_Runs, "A");
    s_Event = Ref<GameEvent>();
}

TEST_F(GameEventTest, ACallbackThatDropsItselfAndTheEventRunsOnThroughASafePoint)
{
    // The first callback removes itself, lets go of the event's last reference and reaches a safe point
    // (a collection and a drain) while it runs: neither it, its closure nor the event and its list may
    // die before the raise is over, and the raise goes on past the one that moved into its place.
    static Ref<Action> s_Self;
    s_Event = ScriptRuntime::New<GameEvent>();
    s_ActionOfA.clear();
    const std::string closure = "kept";
    s_Self = Action::FromLambda([closure] {
        GameEvent::op_Subtraction(s_Event, s_Self);
        s_Self = Ref<Action>();
        s_Event = Ref<GameEvent>();
        ScriptRuntime::CollectGarbage();
        ScriptRuntime::DrainDeferredReleases();
        s_Runs += closure;
    });
    GameEvent::op_Addition(s_Event, s_Self);
    GameEvent::op_Addition(s_Event, Action::Static<&RunB>());
    GameEvent::op_Addition(s_Event, Action::Static<&RunC>());
    GameEvent* raising = s_Event.Get(); // no count of the test's own while it raises
    s_Runs.clear();
    raising->Raise();
    EXPECT_EQ(s_Runs, "keptC");
    EXPECT_TRUE(s_Event.IsNull());
    ScriptRuntime::DrainDeferredReleases();
}

TEST_F(GameEventTest, FailsWithNullReferenceWhenEventOrEntryIsNull)
{
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { GameEvent::op_Addition(Ref<GameEvent>(), Action::Static<&RunA>()); })
                  .className,
              "NullReferenceException");
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { ScriptRuntime::New<GameEvent>(-1); }).className,
              "ArgumentOutOfRangeException");
    s_Event = ScriptRuntime::New<GameEvent>(2);
    s_ActionOfA.clear();
    GameEvent::op_Addition(s_Event, Action::Static<&RunC>());
    GameEvent::op_Addition(s_Event, Ref<Action>());
    GameEvent::op_Addition(s_Event, Action::Static<&RunD>());
    s_Runs.clear();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([] { s_Event->Raise(); }).className, "NullReferenceException");
    EXPECT_EQ(s_Runs, "C");
    s_Event = Ref<GameEvent>();
}
} // namespace GameTests

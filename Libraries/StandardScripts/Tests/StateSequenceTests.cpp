// State sequences: ticks and durations finishing states, transitions tested before entering, event
// transitions gated by their state's activity, sequences ending, raised, reset and set, and the graph text.
#include "Libraries/StandardScripts/Sequences/EventTransition.h"
#include "Libraries/StandardScripts/Sequences/StateSequence.h"
#include "Libraries/StandardScripts/Sequences/StateSequenceView.h"
#include "Libraries/StandardScripts/Sequences/TickCountState.h"
#include "Libraries/StandardScripts/Sequences/TimedState.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "ScriptAPI/Core/Time.h"

#include <string>

namespace StandardScriptsTests
{
using Ostrevan::SequenceState;
using Ostrevan::StateEnterCallback;
using Ostrevan::StateExitCallback;
using Ostrevan::StateSequence;
using Ostrevan::StateUpdateCallback;
using Ostrevan::TickCountState;
using Ostrevan::TimedState;
using Ostrevan::TransitionCondition;
using Strings = std::vector<std::string>;

// Builds states whose callbacks write to the recorders' event list, so a test checks what ran, and
// in which order, by comparing TakeEvents with the expected strings. Ticks makes a state that
// finishes by itself at its target; Plain makes one that needs a transition to finish.
class StateSequenceTest : public StandardScriptsFixture
{
protected:
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }
    // Callbacks recording "<state> enter", "<state> update" and "<state> exit <tick count>".
    static Ref<StateEnterCallback> Enter()
    {
        return StateEnterCallback::FromLambda([](SequenceState* s)
                                              { LifeRecorder::Record(s->Name->ToUtf8() + " enter"); });
    }
    static Ref<StateUpdateCallback> Updating()
    {
        return StateUpdateCallback::FromLambda([](SequenceState* s, float)
                                               { LifeRecorder::Record(s->Name->ToUtf8() + " update"); });
    }
    static Ref<StateExitCallback> Exit()
    {
        // The tick count is read inside the callback, where it still holds its final value;
        // leaving the state sets it back to 0 only afterwards.
        return StateExitCallback::FromLambda(
            [](SequenceState* s)
            { LifeRecorder::Record(s->Name->ToUtf8() + " exit " + std::to_string(s->TickCount)); });
    }
    // An event with a handler already: a transition joins only an event that has one.
    static Ref<System::Action<>> Handled()
    {
        return System::Action<>::FromLambda([] {});
    }
    static Ref<TickCountState> Ticks(const char* name, int32_t target, float interval)
    {
        // One kind of callback serves Update, FixedUpdate and LateUpdate, so an "update" event
        // does not tell which of the three ran.
        return ScriptRuntime::New<TickCountState>(Text(name), target, Enter(), Updating(), Updating(), Updating(),
                                                  Exit(), interval);
    }
    static Ref<SequenceState> Plain(const char* name)
    {
        return ScriptRuntime::New<SequenceState>(Text(name), Enter(), Updating(), Updating(), Updating(), Exit(), 0.0f);
    }
    static Ref<System::Array<SequenceState>> States(std::initializer_list<Ref<SequenceState>> states)
    {
        // The order given is kept, and it matters: a sequence starts in the first state, and a
        // search by name finds the earlier of two equal names.
        Ref<System::Array<SequenceState>> array =
            System::Array<SequenceState>::New(static_cast<int32_t>(states.size()));
        int32_t i = 0;
        for (const Ref<SequenceState>& state : states)
            (*array)[i++] = state;
        return array;
    }
};

TEST_F(StateSequenceTest, ATickCountStateCountsWholeTicksOfItsIntervalAndFinishesAtItsTarget)
{
    Ref<TickCountState> state = Ticks("T", 3, 0.02f);
    // 0.05 s holds two whole ticks of 0.02 s, with 0.01 s left over. Two is below the target of 3,
    // so the state enters and stays.
    EXPECT_FALSE(state->Update(0.05f));
    EXPECT_EQ(state->TickCount, 2);
    EXPECT_EQ(TakeEvents(), Strings{"T enter"});
    // The leftover time counts: 0.10 s in total makes five ticks, where counting each update by
    // itself would give four. The count may pass the target of 3 and is not cut back to it.
    EXPECT_TRUE(state->Update(0.05f));
    EXPECT_EQ(TakeEvents(), Strings{"T exit 5"}) << "finished on the second update, at five ticks";
    EXPECT_EQ(state->TickCount, 0) << "leaving reset it";
    EXPECT_FALSE(state->get_IsActive());

    Ref<SequenceState> fixedStep = Plain("F");
    EXPECT_EQ(fixedStep->TickInterval, QuarnEngine::Time::get_fixedDeltaTime()) << "an interval of 0 is the fixed step";
}

TEST_F(StateSequenceTest, ATimedStateFinishesWithinOneTickIntervalOfItsDuration)
{
    struct Case
    {
        float step;
        bool finishes;
    };
    // With a duration of 1 s and a tick of 0.1 s the limit lies near 0.9 s: 0.85 is 0.15 s short
    // and stays, 0.91 is 0.09 s short and finishes. No case sits on the limit itself, where float
    // rounding could decide.
    const Case cases[] = {{0.5f, false}, {0.85f, false}, {0.91f, true}, {1.0f, true}, {1.5f, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "time " << c.step);
        // A new state for each case, because a state adds up the time of its updates.
        Ref<TimedState> state = ScriptRuntime::New<TimedState>(Text("Timed"), Enter(), Updating(), Updating(),
                                                               Updating(), Exit(), 1.0f, 0.1f);
        EXPECT_EQ(state->Update(c.step), c.finishes);
        Strings events = TakeEvents();
        ASSERT_EQ(events.size(), 1u);
        // Searching backwards from position 0 tests for a prefix. The tick count after "Timed
        // exit" differs with the step and is left unchecked.
        EXPECT_EQ(events[0].rfind(c.finishes ? "Timed exit" : "Timed enter", 0), 0u)
            << events[0] << ": a transition that holds at once leaves without entering";
    }
}

TEST_F(StateSequenceTest, AStateWithoutTransitionsNeverFinishesAndRunsItsUpdateCallbacks)
{
    Ref<SequenceState> state = Plain("P");
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(state->Update(1.0f));
    EXPECT_FALSE(state->FixedUpdate(1.0f));
    EXPECT_FALSE(state->LateUpdate(1.0f));
    // Five calls give one enter and four updates: the first Update only enters, the next two
    // update, and FixedUpdate and LateUpdate add one each.
    EXPECT_EQ(TakeEvents(), (Strings{"P enter", "P update", "P update", "P update", "P update"}));
    EXPECT_FLOAT_EQ(state->get_Time(), 3.0f) << "only Update counts time";
}

TEST_F(StateSequenceTest, ResettingAStateThatNeverRanChangesNothing)
{
    Ref<SequenceState> state = Plain("P");
    Ref<System::Action<>> event = Handled();
    // Made and added in two steps to keep a reference that can be asked whether it fired. Further
    // down, AddEventTransition does both at once and the transition is read back from the state's
    // list.
    Ref<Ostrevan::EventTransition> transition = state->CreateEventTransition(Ref<SequenceState>(), event);
    state->AddTransition(Ref<Ostrevan::SequenceTransition>(transition));
    // Makes the state active. Without this update the event raised next would be ignored.
    state->Update(0.5f);
    event->Invoke();
    ASSERT_TRUE(transition->IsFired());
    state->Reset();
    EXPECT_FALSE(transition->IsFired()) << "an active state resets its transitions";

    Ref<SequenceState> fresh = Plain("Fresh");
    Ref<System::Action<>> freshEvent = Handled();
    fresh->AddEventTransition(Ref<SequenceState>(), freshEvent);
    Ref<Ostrevan::EventTransition> freshTransition =
        ScriptRuntime::Cast<Ostrevan::EventTransition>((*fresh->get_Transitions())[0].Get());
    // Set by hand, since raising the event would have no effect on a state that has never been
    // updated.
    freshTransition->fired = true;
    fresh->Reset();
    EXPECT_TRUE(freshTransition->IsFired()) << "a state never updated is not reset, nor are its transitions";
}

TEST_F(StateSequenceTest, AnEventTransitionFiresOnlyForEventsRaisedWhileItsStateIsActive)
{
    Ref<SequenceState> waiting = Plain("W");
    Ref<SequenceState> after = Plain("After");
    Ref<System::Action<>> pressed = Handled();
    waiting->AddEventTransition(after, pressed);
    Ref<StateSequence> sequence = ScriptRuntime::New<StateSequence>(States({waiting, after}));
    EXPECT_EQ(TakeEvents(), Strings{"W enter"}) << "the sequence enters its first state when made";

    Ref<SequenceState> other = Plain("Other");
    Ref<System::Action<>> early = Handled();
    other->AddEventTransition(after, early);
    early->Invoke(); // before the state's first update: ignored
    // This update makes the state active, but the event came before it; the second update shows
    // that it was not merely delayed.
    EXPECT_FALSE(other->Update(0.1f));
    EXPECT_FALSE(other->Update(0.1f)) << "the early event was not kept";
    early->Invoke();
    EXPECT_TRUE(other->Update(0.1f));
    EXPECT_EQ(other->get_Next().GetObject(), after.GetObject());
    // Drops the events of the state driven by hand, so that the next check sees only those of the
    // sequence.
    TakeEvents();

    // Leaving one state and entering the next happen within this single call. With Update, as the
    // chained states below show, the exit and the following enter take two calls.
    EXPECT_FALSE(sequence->Raise(pressed));
    EXPECT_EQ(TakeEvents(), (Strings{"W exit 1", "After enter"}))
        << "Raise fires the transition and enters the next state, with steps of the fixed step (one tick)";
    EXPECT_EQ(sequence->get_CurrentStateName()->ToUtf8(), "After");
}

TEST_F(StateSequenceTest, ChainedStatesRunToTheEndAndThenAnswerEndedWithoutCallbacks)
{
    // Two ticks of one second each: a state enters on its first update and finishes on its second.
    Ref<TickCountState> a = Ticks("A", 2, 1.0f);
    Ref<TickCountState> b = Ticks("B", 2, 1.0f);
    Ref<TickCountState> c = Ticks("C", 2, 1.0f);
    a->Then(b);
    b->Then(c);
    // The constructor enters A without counting a tick. That is why A's first update records "A
    // update", while B and C use theirs to enter.
    Ref<StateSequence> sequence = ScriptRuntime::New<StateSequence>(States({a, b, c}));
    EXPECT_EQ(TakeEvents(), Strings{"A enter"});
    struct Step
    {
        bool ended;
        Strings events;
    };
    // Three states of two ticks need six updates. The sixth both leaves C and answers ended; the
    // two after it stay ended and record nothing.
    const Step steps[] = {{false, {"A update"}}, {false, {"A exit 2"}}, {false, {"B enter"}}, {false, {"B exit 2"}},
                          {false, {"C enter"}},  {true, {"C exit 2"}},  {true, {}},           {true, {}}};
    for (size_t i = 0; i < std::size(steps); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(sequence->Update(1.0f), steps[i].ended);
        EXPECT_EQ(TakeEvents(), steps[i].events);
    }
    EXPECT_TRUE(sequence->FixedUpdate(1.0f));
    EXPECT_TRUE(sequence->LateUpdate(1.0f));
    EXPECT_EQ(sequence->get_CurrentStateName()->ToUtf8(), "");
    EXPECT_EQ(sequence->get_CurrentStateTime(), 0.0f);

    sequence->Reset();
    EXPECT_EQ(sequence->get_CurrentStateName()->ToUtf8(), "A");
    // Reset, unlike the constructor, does not enter the first state: had it done so, this update
    // would have recorded "A update" as well. Half a second is half a tick, so A is not finished.
    EXPECT_FALSE(sequence->Update(0.5f));
    EXPECT_EQ(TakeEvents(), Strings{"A enter"}) << "every state is fresh again";
}

TEST_F(StateSequenceTest, SettingTheStateLeavesTheCurrentOneAndAnEndedSequenceTakesTheStateAsItIs)
{
    Ref<SequenceState> a = Plain("A");
    Ref<SequenceState> b = Plain("B");
    Ref<SequenceState> twin = Plain("B");
    Ref<StateSequence> sequence = ScriptRuntime::New<StateSequence>(States({a, b, twin}));
    // Drops the "A enter" recorded by the constructor.
    TakeEvents();
    EXPECT_EQ(sequence->FindState(Text("B")).GetObject(), b.GetObject()) << "the earlier of two of one name";
    // Only leaves the current state; B is entered by the next Update. A exits with 0 ticks because
    // it was entered but never updated.
    sequence->GoTo(Text("B"));
    EXPECT_EQ(TakeEvents(), Strings{"A exit 0"});
    sequence->Update(0.1f);
    EXPECT_EQ(TakeEvents(), Strings{"B enter"});

    // An unknown name is logged and otherwise ignored: the sequence stays in B.
    sequence->GoTo(Text("Nowhere"));
    EXPECT_EQ(CountLogged("go to no state"), 1);
    EXPECT_EQ(sequence->get_CurrentStateName()->ToUtf8(), "B");

    // Unentered accepts the empty array that the ordinary constructor refuses, which gives a
    // sequence with no current state.
    Ref<StateSequence> ended = StateSequence::Unentered(System::Array<SequenceState>::New(0));
    EXPECT_TRUE(ended->Update(0.1f)) << "empty, it has ended from the start";
    ended->SetState(a);
    EXPECT_EQ(TakeEvents(), Strings{}) << "no state to leave";
    EXPECT_FALSE(ended->Update(0.1f));
    EXPECT_EQ(TakeEvents(), Strings{"A enter"});
}

TEST_F(StateSequenceTest, AnEmptyStateArrayIsRefusedByTheValidatingConstructor)
{
    EXPECT_EQ(
        ScriptAPIFixtures::RaisedBy([] { ScriptRuntime::New<StateSequence>(System::Array<SequenceState>::New(0)); })
            .className,
        "ArgumentException");
}

TEST_F(StateSequenceTest, TheGraphTextListsTheStartAndEveryTransition)
{
    Ref<TickCountState> a = Ticks("A", 1, 1.0f);
    Ref<TickCountState> b = Ticks("B", 1, 1.0f);
    Ref<SequenceState> c = Plain("C");
    a->Then(b);
    b->Then(c);
    // An event without handlers. The transition made from it below cannot join anything, yet the
    // graph still lists its edge.
    Ref<System::Action<>> done;
    // A transition without a target leads to the end, drawn as "(end)". Its condition always
    // answers false, but the graph shows edges whether or not they can be taken.
    c->AddTransition(ScriptRuntime::New<Ostrevan::SequenceTransition>(
        Ref<SequenceState>(), TransitionCondition::FromLambda([] { return false; }), Text("quit")));
    c->AddEventTransition(a, done);
    Ref<StateSequence> sequence = ScriptRuntime::New<StateSequence>(States({a, b, c}));
    // States come in array order and each state's transitions in the order they were added, so
    // "quit" is listed before the edge back to A.
    EXPECT_EQ(StateSequence::DescribeGraph(sequence)->ToUtf8(), "digraph StateSequence {\n"
                                                                "    \"(start)\" -> \"A\";\n"
                                                                "    \"A\" -> \"B\" [label=\"\"];\n"
                                                                "    \"B\" -> \"C\" [label=\"\"];\n"
                                                                "    \"C\" -> \"(end)\" [label=\"quit\"];\n"
                                                                "    \"C\" -> \"A\" [label=\"\"];\n"
                                                                "}\n");
}

TEST_F(StateSequenceTest, AnEventTransitionIsNamedAfterTheMethodOfItsEventsFirstHandler)
{
    Ref<SequenceState> state = Plain("S");
    Ref<SequenceState> other = Plain("O");
    struct Case
    {
        const char* what;
        Ref<System::Action<>> event;
        const char* given;
        const char* name;
    };
    // A registered method reports its record; a lambda has none.
    Ref<System::Action<>> bound = System::Action<>::Bind<&SequenceState::Exit>(other.Get());
    Ref<System::Action<>> lambda = System::Action<>::FromLambda([] {});
    // The handler's method name wins over a given name, so the first case yields "Exit" and not
    // "given". The given name is used only when the handler has no method record.
    Case cases[] = {{"bound method", bound, "given", "Exit"},
                    {"lambda with a name", lambda, "given", "given"},
                    {"lambda", lambda, nullptr, ""}};
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The last two cases share one event, yet each counts two handlers: joining replaces the
        // delegate held by this local variable and leaves the shared one with its single handler.
        // Counting through c.event would miss the transition.
        Ref<System::Action<>> event = c.event;
        Ref<Ostrevan::EventTransition> transition = ScriptRuntime::New<Ostrevan::EventTransition>(
            state, other, event, c.given != nullptr ? Text(c.given) : Ref<System::String>());
        EXPECT_EQ(transition->get_Name()->ToUtf8(), c.name);
        EXPECT_EQ(event->GetInvocationCount(), 2) << "the transition joined the event";
    }

    Ref<System::Action<>> none;
    // A missing event is no error: the transition is still made and returned, and a message is
    // logged.
    Ref<Ostrevan::EventTransition> deaf = state->CreateEventTransition(other, none);
    EXPECT_TRUE(none.IsNull()) << "nothing to join";
    EXPECT_EQ(CountLogged("never fires"), 1);
    EXPECT_EQ(deaf->get_Name()->ToUtf8(), "");
}

TEST_F(StateSequenceTest, TheViewShowsTheCurrentStateName)
{
    Ref<Ostrevan::StateSequenceView> view = Make("View")->AddComponent<Ostrevan::StateSequenceView>();
    // The view takes over the name during a frame, so each check needs a frame before it.
    RunFrame();
    EXPECT_EQ(view->currentStateName->ToUtf8(), "(no sequence)");
    // The sequence is already in its only state once constructed, and a state without transitions
    // never finishes, so the name is stable when the next frame reads it.
    view->sequence = ScriptRuntime::New<StateSequence>(States({Plain("Shown")}));
    RunFrame();
    EXPECT_EQ(view->currentStateName->ToUtf8(), "Shown");
}
} // namespace StandardScriptsTests

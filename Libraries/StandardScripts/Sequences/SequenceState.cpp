/*
 * Runs one state for a driver that calls FixedUpdate, Update and LateUpdate, which all pass their
 * own callback to Step. Two flags carry the life cycle: entering selects OnEnter over the update
 * callback, and isActive, raised at the end of a step, lets Reset act and event transitions
 * listen. When Step returns true the state has already exited, and next holds the target until the
 * state is entered again.
 */
#include "Libraries/StandardScripts/Sequences/SequenceState.h"

#include "Libraries/StandardScripts/Sequences/EventTransition.h"
#include "Libraries/StandardScripts/Sequences/SequenceTransition.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Time.h"

#include <string>

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Array;

void SequenceState::Ctor(Ref<System::String> name, Ref<StateEnterCallback> onEnter,
                         Ref<StateUpdateCallback> onFixedUpdate, Ref<StateUpdateCallback> onUpdate,
                         Ref<StateUpdateCallback> onLateUpdate, Ref<StateExitCallback> onExit, float tickInterval)
{
    transitions = Array<SequenceTransition>::New(0);
    entering = true;
    Object::Ctor();
    Name = name;
    OnEnter = onEnter;
    OnFixedUpdate = onFixedUpdate;
    OnUpdate = onUpdate;
    OnLateUpdate = onLateUpdate;
    OnExit = onExit;
    // The interval must end up positive, because the loop in Update subtracts it until the
    // remainder falls below it.
    TickInterval = tickInterval > 0.0f ? tickInterval : QuarnEngine::Time::get_fixedDeltaTime();
}

bool SequenceState::Step(const Ref<StateUpdateCallback>& onStep, float dt)
{
    if (transitions.IsNull())
    {
        // Read as no transitions: the state keeps running rather than failing every update.
        QuarnEngine::Debug::LogWarning(System::String::FromUtf8(
            "Sequence state '" + (Name.IsNull() ? std::string() : Name->ToUtf8()) + "' has no transition array."));
        next = Ref<SequenceState>();
    }
    else
    {
        Ref<Array<SequenceTransition>> tested = transitions; // a condition may replace the array
        for (int32_t i = 0; i < tested->Length(); ++i)
        {
            Ref<SequenceTransition> transition = (*tested)[i];
            // Conditions are tested before entering, so one that already holds on a fresh state
            // runs OnExit without OnEnter.
            if (transition->Condition->Invoke())
            {
                // Stored before Exit so that OnExit can already read the target; Reset leaves it
                // in place for the driver.
                next = transition->Target;
                Exit();
                return true;
            }
        }
    }
    if (entering)
    {
        next = Ref<SequenceState>();
        // Cleared before the callback runs, so an OnEnter that throws is not run again by the next
        // step.
        entering = false;
        if (!OnEnter.IsNull())
            OnEnter->Invoke(this);
    }
    else if (!onStep.IsNull())
        onStep->Invoke(this, dt);
    isActive = true;
    return false;
}

bool SequenceState::FixedUpdate(float dt)
{
    return Step(OnFixedUpdate, dt);
}

bool SequenceState::Update(float dt)
{
    time += dt;
    tickRemainder += dt;
    // With an interval of 0.5 and an empty remainder, a dt of 1.25 counts two ticks and carries
    // 0.25 over. This happens before Step, so conditions and callbacks see the new time and count.
    while (tickRemainder >= TickInterval)
    {
        tickRemainder -= TickInterval;
        ++TickCount;
    }
    return Step(OnUpdate, dt);
}

bool SequenceState::LateUpdate(float dt)
{
    return Step(OnLateUpdate, dt);
}

void SequenceState::Exit()
{
    if (!OnExit.IsNull())
        OnExit->Invoke(this);
    Reset();
}

void SequenceState::Reset()
{
    if (!isActive)
        return;
    time = 0.0f;
    TickCount = 0;
    entering = true;
    if (!transitions.IsNull())
        for (int32_t i = 0; i < transitions->Length(); ++i)
            (*transitions)[i]->Reset();
    isActive = false;
}

Ref<System::Collections::IEnumerable> SequenceState::get_TransitionList()
{
    // The local holds one array for the whole walk, so a transition added between two elements is
    // not listed.
    Ref<Array<SequenceTransition>> listed = transitions;
    for (int32_t i = 0; i < listed->Length(); ++i)
        co_yield Ref<System::Object>((*listed)[i]);
}

Ref<EventTransition> SequenceState::CreateEventTransition(Ref<SequenceState> target, Ref<System::Action<>>& event)
{
    // The constructor subscribes to the event at once, even if the result is never added to the
    // state.
    return ScriptRuntime::New<EventTransition>(Ref<SequenceState>(this), target, event);
}

void SequenceState::AddTransition(Ref<SequenceTransition> transition)
{
    int32_t count = transitions.IsNull() ? 0 : transitions->Length();
    Ref<Array<SequenceTransition>> grown = Array<SequenceTransition>::New(count + 1);
    for (int32_t i = 0; i < count; ++i)
        (*grown)[i] = (*transitions)[i];
    (*grown)[count] = transition;
    // Swapped in as a new array, so a Step that is testing the old one is undisturbed and meets
    // the new transition on the next step, after the earlier ones.
    transitions = grown;
}

void SequenceState::AddEventTransition(Ref<SequenceState> target, Ref<System::Action<>>& event)
{
    AddTransition(Ref<SequenceTransition>(CreateEventTransition(target, event)));
}
} // namespace Ostrevan

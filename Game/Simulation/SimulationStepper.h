#pragma once
// SimulationStepper: the scene singleton that drives the game's physics simulation in whole steps of the
// engine's fixed time step, from its FixedUpdate. It counts the steps, raises eight GameEvents around each
// step in a fixed order, advances the simulation routines once per step after the physics step, and owns
// the simulation's random generator, seeded with 0 at every reset. The world belongs to FarseerWorld; the
// stepper builds it (ResetSimulation), lets pending joints in before the first step and steps it.
// Main thread only.
#include "Game/Events/GameEvent.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Simulation/SimulationRoutine.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/Random.h"
#include "StandIns/ScriptRuntime/RememberedCast.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace Brenvik
{
class FarseerWorld;
class LevelSource;
class StateBroadcaster;

class SimulationStepper final : public Ostrevan::Singleton<SimulationStepper>
{
    SCRIPT_CLASS(SimulationStepper, Ostrevan::Singleton<SimulationStepper>)

public:
    void Ctor();

    // Engine messages.
    void Awake() override;
    void OnDestroy();
    void FixedUpdate();
    // When the scene has a level state: resolves its broadcaster and the level source, then follows the
    // broadcaster. Without one (a test scene, a tool) the stepper is driven from code alone.
    Ref<System::Object> OnInitialize() override;

    // kSimulation, kBuilding, kSecondary, kStopped or kAltBuilding entered: the world is cleared (a new one follows at
    // stateSet).
    void OnStateChanged(LevelState previous, LevelState state);
    // Pending destroys first; the running states start a run on a new world; the building states,
    // kFinished and kStopped stop running on a new world; others change nothing.
    void OnStateSet(LevelState state);

    // One simulation step of the fixed time step, events and routines included.
    void Step();
    void StartStepping();
    void StopStepping();
    // Re-seeds random with 0, zeroes the step count and rebuilds the world (sorted when run is true).
    void ResetSimulation(bool run);
    // Pending destroys, then drops the world; the simulation is then inactive.
    void ClearSimulation();
    // At that step: logs the message, then every body.
    void LogBodiesAtStep(Ref<System::String> message, int32_t step);
    // One log entry: a line per body of the world, in the world's order (id, owner's name, position,
    // angle, velocity, spin). A body owned by anything but a rigid body component raises
    // InvalidCastException.
    static void DumpBodies();

    void AddRoutine(const Ref<SimulationRoutine>& routine);
    // AddRoutine on the stepper singleton (found or created).
    SCRIPT_HIDDEN static void AddToInstance(const Ref<SimulationRoutine>& routine);
    // A routine that does its work in one move (a follower's deferred refresh), held apart from the list:
    // the step's routine point runs the deferred ones after the list's routines, in the order they were
    // deferred, with the list's tests (a routine whose owner is gone or inactive is let go unstopped, one
    // not running waits); one that yields goes on there at the next step. Deferring adds no list entry.
    // One that ended while its holder kept it gives back the list's count it kept (no count is added).
    SCRIPT_HIDDEN void Defer(const Ref<SimulationRoutine>& routine)
    {
        // The common case in line: a kept count handed back into room the list has.
        SimulationRoutine* deferred = routine.Get();
        if (!deferred->m_KeptCount.IsNull() && m_Deferred.size() != m_Deferred.capacity()) [[likely]]
            m_Deferred.push_back(std::move(deferred->m_KeptCount));
        else
            DeferCounted(routine);
    }
    // Defer on the stepper singleton (found or created).
    SCRIPT_HIDDEN static void DeferToInstance(const Ref<SimulationRoutine>& routine)
    {
        // The known stepper is borrowed from the singleton's field; only a search makes a counted copy.
        SimulationStepper* known = instance.Get();
        if (known != nullptr && !known->IsNativeObjectGone()) [[likely]]
            known->Defer(routine);
        else
            DeferToFoundInstance(routine);
    }
    // The routines the stepper holds: those in its list and the deferred ones (for tests and tools).
    int32_t get_RoutineCount();

    // Seconds of one step: the engine's fixed time step.
    float get_StepLength();
    static float GetFixedDeltaTime();
    // Inside Step: the length of the step being made, read once at its start (what the physics step
    // took); outside it, the fixed time step.
    SCRIPT_HIDDEN float CurrentStepLength() const { return m_Stepping > 0 ? m_StepLength : GetFixedDeltaTime(); }
    // The step count times the fixed time step.
    float get_SimulatedTime();

    bool get_active() const { return active; }
    void set_active(bool value) { active = value; }
    bool get_stoppedOrAltBuilding() const { return stoppedOrAltBuilding; }
    void set_stoppedOrAltBuilding(bool value) { stoppedOrAltBuilding = value; }
    int32_t get_stepCount() const { return stepCount; }
    void set_stepCount(int32_t value) { stepCount = value; }

    static void RaiseEvent(Ref<GameEvent> gameEvent);
    static void InvokeIfSet(Ref<System::Action<>> callback);

    SCRIPT_EVENT(StoppedOrAltBuildingChanged, System::Action<bool>)
    float fastForwardToStep = 0.0f;
    int32_t stepsPerFixedUpdate = 1;
    int32_t maxFixedUpdatesPerFrame = 3;
    int32_t m_LastFrame = -1;
    int32_t m_FixedUpdatesThisFrame = 0;
    Ref<GameEvent> beforeStep;
    Ref<GameEvent> afterStepPhase6;
    Ref<GameEvent> stepFinished;
    Ref<GameEvent> afterStepPhase1;
    Ref<GameEvent> afterStepPhase2;
    Ref<GameEvent> afterStepPhase3;
    Ref<GameEvent> afterStepPhase5;
    Ref<GameEvent> afterStepPhase4;
    Ref<System::Collections::Generic::List<SimulationRoutine>> routines;
    Ref<FarseerWorld> m_World;
    Ref<StateBroadcaster> broadcaster;
    Ref<LevelSource> levelSource;
    bool running = true;
    bool paused = false;
    bool active = false;
    bool checkOutcome = false;
    bool stoppedOrAltBuilding = false; // kStopped or kAltBuilding
    // Whether element bodies may switch between kinematic and dynamic.
    bool allowElementSwitch = true;
    Ref<System::Random> random;
    int32_t stepCount = 0;

private:
    Ref<System::Collections::IEnumerator> Initialize();
    // After a rebuild: a player's own level closes its run (unless stopped), a level of kind 1 outside
    // its finished and building states too.
    void CheckOutcome();
    void OnWorldCreating();
    void OnWorldDestroyed();
    // Both the list and the deferred routines.
    SCRIPT_HIDDEN void ClearRoutines();
    // RaiseEvent on one of the stepper's own events, borrowed from its field: the raise holds a safe-point
    // scope, so the event outlives it even when a callback replaces the field.
    SCRIPT_HIDDEN static void RaiseOwnEvent(const Ref<GameEvent>& gameEvent)
    {
        if (gameEvent)
            gameEvent.Get()->Raise();
    }
    // Each routine in the list as far as this step allows, then the deferred ones; again while running
    // the deferred ones started routines of the list (as the list's walk reaches those added while it
    // runs) or while the list's routines deferred others.
    void AdvanceRoutines();
    // The list's routines from index on; the index past the last.
    SCRIPT_HIDDEN int32_t WalkFrom(int32_t index);
    // The deferred routines from index from on (those before it kept at this step already); the count of
    // those kept for the next step, at the front. A step made inside one of them ends this pass.
    SCRIPT_HIDDEN size_t AdvanceDeferred(size_t from);
    // Runs the body until it waits or ends; false once it ended. A body of another kind than a coroutine
    // moves through bodies' view when given (the deferred ones are mostly of one class).
    SCRIPT_HIDDEN bool MoveUntilWait(SimulationRoutine* routine,
                                     ScriptRuntime::RememberedCast<System::Collections::IEnumerator>* bodies);
    // Runs the routine's body until it waits or ends (the walk's part past the wait test); false once it
    // ended and left the list.
    bool ResumeRoutine(SimulationRoutine* routine, int32_t index);
    // ResumeRoutine as the walk takes it, in line.
    SCRIPT_HIDDEN bool ResumeInWalk(SimulationRoutine* routine, int32_t index);
    // The ended routine leaves the list and stops; false when that moved the next one into index.
    SCRIPT_HIDDEN bool DropEndedRoutine(SimulationRoutine* routine, int32_t index);
    // Defer's other cases: a routine that kept no count, or a list that must grow.
    SCRIPT_HIDDEN void DeferCounted(const Ref<SimulationRoutine>& routine);
    // DeferToInstance on a stepper that must be searched for or made.
    SCRIPT_HIDDEN static void DeferToFoundInstance(const Ref<SimulationRoutine>& routine);
    // A value other than the routine's wait yielded: kept as its wait when it is one (logged when not);
    // whether it holds the routine at this step.
    SCRIPT_HIDDEN bool TakeNewWait(SimulationRoutine* routine, System::Object* yielded);

    Ref<System::Action<>> m_OnWorldCreating;
    Ref<System::Action<>> m_OnWorldDestroyed;
    Ref<System::Action<LevelState>> m_OnStateSet;
    Ref<System::Action<LevelState, LevelState>> m_OnStateChanged;
    SCRIPT_HIDDEN float m_StepLength = 0.0f;
    SCRIPT_HIDDEN int32_t m_Stepping = 0; // Steps in progress (a callback may step again)
    SCRIPT_HIDDEN std::vector<Ref<SimulationRoutine>> m_Deferred;
    SCRIPT_HIDDEN ScriptRuntime::RememberedCast<System::Collections::IEnumerator> m_DeferredBodies;
    SCRIPT_HIDDEN uint32_t m_DeferredPasses = 0; // tells a pass that a step inside it made another
};
} // namespace Brenvik

#pragma once
// SimulationRoutine: game logic that advances with the physics simulation, one yield per simulation step,
// after the physics step (the SimulationStepper advances it). It is also a polled yield instruction, so a
// frame coroutine can wait on it until it ends or its owner is destroyed. Main thread only.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/PollingYieldInstruction.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationStepper;

class SimulationRoutine final : public QuarnEngine::PollingYieldInstruction
{
    SCRIPT_CLASS(SimulationRoutine, QuarnEngine::PollingYieldInstruction)

public:
    // Registers the routine (not running) with the stepper singleton.
    void Ctor(Ref<QuarnEngine::Component> owner, Ref<System::Collections::IEnumerator> body);
    // The same, deferred to the stepper's step (SimulationStepper::Defer) instead of its list when
    // deferred is true.
    SCRIPT_HIDDEN void Ctor(Ref<QuarnEngine::Component> owner, Ref<System::Collections::IEnumerator> body,
                            bool deferred);
    // A new routine for owner and body in slot, registered as the constructor does. The ended routine the
    // slot holds is used again when the slot's reference is its only one (out of the stepper's list and
    // deferred routines, no waiter, no weak handle; its own kept count aside): nothing can tell it from a
    // new one, and a routine started at every step makes no object.
    SCRIPT_HIDDEN static void Renew(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner,
                                    const Ref<System::Collections::IEnumerator>& body)
    {
        RenewInto(slot, owner, body, false);
    }
    // Renew for a routine that does its work in one move (a follower's deferred refresh): deferred to the
    // stepper's step (SimulationStepper::Defer) instead of its list.
    SCRIPT_HIDDEN static void RenewDeferred(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner,
                                            const Ref<System::Collections::IEnumerator>& body)
    {
        RenewInto(slot, owner, body, true);
    }

    void Start() { running = true; }
    // Ends the routine for good: the stepper drops it at its next step.
    void Stop()
    {
        running = false;
        stopped = true;
    }
    // True while the owner lives and the routine has not ended.
    bool get_shouldWait() override { return static_cast<bool>(owner) && !stopped; }
    bool IsActive() { return static_cast<bool>(owner) && running && !stopped; }

    bool get_running() const { return running; }
    void set_running(bool value) { running = value; }
    bool get_stopped() const { return stopped; }
    void set_stopped(bool value) { stopped = value; }

    Ref<QuarnEngine::Component> owner;
    // The owner's game object, read once: a component never moves to another object, and the stepper
    // tests it every step.
    Ref<QuarnEngine::GameObject> ownerObject;
    Ref<System::Collections::IEnumerator> body;
    Ref<QuarnEngine::PollingYieldInstruction> current; // the wait the body yielded last, or null
    bool running = false;
    bool stopped = false;

private:
    friend class SimulationStepper;

    // A deferred routine that ended while its holder kept it takes over the deferred list's count here, and
    // gives it back when deferred again: a follower deferring its routine at step after step then adds and
    // drops no count. Traced, so a routine whose holder is gone is a cycle the collector frees.
    Ref<SimulationRoutine> m_KeptCount;

    // In line for a routine started again for the same owner and body (a follower's at every step): the
    // ended routine in slot made ready to start again, when nothing else can see it.
    SCRIPT_HIDDEN static bool ReuseInLine(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner,
                                          const Ref<System::Collections::IEnumerator>& body)
    {
        SimulationRoutine* ended = slot.Get();
        if (ended == nullptr || ended->owner.Get() != owner || ended->body.GetObject() != body.GetObject() ||
            !ended->owner || !IsUnseenEnd(ended))
            return false;
        ended->current = nullptr;
        ended->running = false;
        ended->stopped = false;
        return true;
    }
    // Renew, into the stepper's list or (deferred) among its deferred routines.
    SCRIPT_HIDDEN static void RenewInto(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner,
                                        const Ref<System::Collections::IEnumerator>& body, bool deferred)
    {
        if (!ReuseInLine(slot, owner, body))
            RenewOther(slot, owner, body, deferred);
        else if (deferred)
            DeferToStepper(slot);
        else
            AddToStepper(slot);
    }
    // Ended and seen by nothing but the slot's reference and its own kept count (held by no stepper, no
    // waiter, no weak handle): nothing can tell it from a new routine.
    SCRIPT_HIDDEN static bool IsUnseenEnd(SimulationRoutine* routine)
    {
        return routine->stopped &&
               ScriptRuntime::GetReferenceCount(routine) == (routine->m_KeptCount.IsNull() ? 1 : 2) &&
               (ScriptRuntime::PrefixOf(routine)->flags.load(std::memory_order_acquire) &
                ScriptRuntime::kObjectHasWeakHandles) == 0;
    }
    // SimulationStepper::AddToInstance and DeferToInstance.
    SCRIPT_HIDDEN static void AddToStepper(const Ref<SimulationRoutine>& routine);
    SCRIPT_HIDDEN static void DeferToStepper(const Ref<SimulationRoutine>& routine);
    SCRIPT_HIDDEN static void RenewOther(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner,
                                         const Ref<System::Collections::IEnumerator>& body, bool deferred);
};
} // namespace Brenvik

/*
 * Builds routines and registers them with the stepper, in its list or among its deferred ones.
 * Renewal tries ReuseInLine first and comes to RenewOther when that fails, for example because the
 * owner or body differs.
 */
#include "Game/Simulation/SimulationRoutine.h"

#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/Core/GameObject.h"

#include <atomic>
#include <utility>

namespace Brenvik
{
void SimulationRoutine::Ctor(Ref<QuarnEngine::Component> owner_, Ref<System::Collections::IEnumerator> body_)
{
    Ctor(owner_, body_, false);
}

void SimulationRoutine::Ctor(Ref<QuarnEngine::Component> owner_, Ref<System::Collections::IEnumerator> body_,
                             bool deferred)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    owner = owner_;
    // A null owner is accepted and leaves ownerObject null; such a routine is never active.
    if (owner_)
        ownerObject = owner_->get_gameObject();
    body = body_;
    // Registration comes last, when the owner and body are already in place.
    if (deferred)
        SimulationStepper::DeferToInstance(Ref<SimulationRoutine>(this));
    else
        SimulationStepper::AddToInstance(Ref<SimulationRoutine>(this));
}

// Defined here because the header only forward-declares SimulationStepper.
void SimulationRoutine::AddToStepper(const Ref<SimulationRoutine>& routine)
{
    SimulationStepper::AddToInstance(routine);
}

void SimulationRoutine::DeferToStepper(const Ref<SimulationRoutine>& routine)
{
    SimulationStepper::DeferToInstance(routine);
}

void SimulationRoutine::RenewOther(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner_,
                                   const Ref<System::Collections::IEnumerator>& body_, bool deferred)
{
    SimulationRoutine* ended = slot.Get();
    // A routine that is still going, or that something else refers to, must not be reset: a waiter
    // holding it would see it come back to life.
    if (ended == nullptr || !IsUnseenEnd(ended))
    {
        // The slot lets go of it: so does its kept count, lest it keep itself until a collection.
        if (ended != nullptr)
            ended->m_KeptCount = nullptr;
        slot = ScriptRuntime::New<SimulationRoutine>(Ref<QuarnEngine::Component>(owner_), body_, deferred);
        return;
    }
    // Back to the state of a new routine, so the caller has to call Start again.
    ended->current = nullptr;
    ended->running = false;
    ended->stopped = false;
    // A live owner's object is the one read before (a component never moves to another object).
    if (ended->owner.Get() != owner_ || !ended->owner)
    {
        ended->owner = owner_;
        // A null or destroyed owner clears ownerObject, so the former owner's object is not kept.
        ended->ownerObject = ended->owner ? ended->owner->get_gameObject() : nullptr;
    }
    if (ended->body.GetObject() != body_.GetObject())
        ended->body = body_;
    if (deferred)
        SimulationStepper::DeferToInstance(slot);
    else
        SimulationStepper::AddToInstance(slot);
}
} // namespace Brenvik

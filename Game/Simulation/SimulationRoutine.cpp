#include "Game/Simulation/SimulationRoutine.h"

#include "Game/Simulation/SimulationStepper.h"
#include "ScriptAPI/GameObject.h"

#include <atomic>
#include <utility>

namespace Brenvik
{
void SimulationRoutine::Ctor(Ref<QuarnEngine::Component> owner_, Ref<System::Collections::IEnumerator> body_)
{
    QuarnEngine::PollingYieldInstruction::Ctor();
    owner = owner_;
    if (owner_)
        ownerObject = owner_->get_gameObject();
    body = body_;
    SimulationStepper::AddToInstance(Ref<SimulationRoutine>(this));
}

void SimulationRoutine::AddToStepper(const Ref<SimulationRoutine>& routine)
{
    SimulationStepper::AddToInstance(routine);
}

void SimulationRoutine::RenewOther(Ref<SimulationRoutine>& slot, QuarnEngine::Component* owner_,
                                   const Ref<System::Collections::IEnumerator>& body_)
{
    SimulationRoutine* ended = slot.Get();
    if (ended == nullptr || !IsUnseenEnd(ended))
    {
        slot = ScriptRuntime::New<SimulationRoutine>(Ref<QuarnEngine::Component>(owner_), body_);
        return;
    }
    ended->current = nullptr;
    ended->running = false;
    ended->stopped = false;
    // A live owner's object is the one read before (a component never moves to another object).
    if (ended->owner.Get() != owner_ || !ended->owner)
    {
        ended->owner = owner_;
        ended->ownerObject = ended->owner ? ended->owner->get_gameObject() : nullptr;
    }
    if (ended->body.GetObject() != body_.GetObject())
        ended->body = body_;
    SimulationStepper::AddToInstance(slot);
}
} // namespace Brenvik

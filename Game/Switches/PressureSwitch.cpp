/*
 * Keeps a list of the foreign fixtures in contact and drives the channel from its edges: empty to
 * one entry is a press, back to empty a release. Contact callbacks fill and shorten the list, and
 * the after-step pass takes out entries whose collider is gone, so a release does not depend on an
 * end callback alone. Plates that toggle also note the step at which an entity released them. A
 * level state event empties both records without a release.
 */
#include "Game/Switches/PressureSwitch.h"

#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Switches/PlateStepRun.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using QuarnEngine::Object;
using ContactBegin =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;
using ContactEnd = System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>;

void PressureSwitch::Ctor()
{
    touching = ScriptRuntime::New<System::Collections::Generic::List<GamePhysics::Fixture>>();
    releaseSteps = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, int32_t>>();
    Switch::Ctor();
}

void PressureSwitch::Awake()
{
    Switch::Awake();
    if (!QuarnEngine::Application::get_isPlaying() || !body)
        return;
    m_OnContactBegin = ContactBegin::Bind<&PressureSwitch::OnContactBegin>(this);
    m_OnContactEnd = ContactEnd::Bind<&PressureSwitch::OnContactEnd>(this);
    Ostrevan::AtomicCallbackList::Subscribe(body->CollisionEnter, m_OnContactBegin);
    Ostrevan::AtomicCallbackList::Subscribe(body->CollisionExit, m_OnContactEnd);
}

void PressureSwitch::OnEnable()
{
    Switch::OnEnable();
    if (!SimulationStepper::DoesInstanceExist())
        return;
    // The physics step comes before the first after-step event; left first so it is listed once.
    Ref<GameEvent> stepEvent = SimulationStepper::get_Instance()->afterStepPhase1;
    LeaveStepEvent(stepEvent);
    m_StepRun = PlateStepRun::Join(stepEvent, this);
    m_StepEvent = stepEvent;
}

void PressureSwitch::OnDisable()
{
    // The stepper may already be gone when the plate is disabled; there is then no event to leave.
    if (SimulationStepper::DoesInstanceExist())
        LeaveStepEvent(SimulationStepper::get_Instance()->afterStepPhase1);
    Switch::OnDisable();
}

void PressureSwitch::LeaveStepEvent(const Ref<GameEvent>& stepEvent)
{
    // A run of another event (a stepper since replaced) keeps the plate, as that event would keep a
    // callback: only the current stepper's event is left.
    if (!m_StepRun || m_StepEvent.Get() != stepEvent.Get())
        return;
    m_StepRun->Leave(stepEvent, this);
    m_StepRun = nullptr;
    m_StepEvent = nullptr;
}

void PressureSwitch::OnDestroy()
{
    Switch::OnDestroy();
    // Awake sets both callbacks together, so testing one covers the pair.
    if (!body || !m_OnContactBegin)
        return;
    Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionEnter, m_OnContactBegin);
    Ostrevan::AtomicCallbackList::Unsubscribe(body->CollisionExit, m_OnContactEnd);
}

void PressureSwitch::OnStateEvent1(LevelState previous, LevelState state)
{
    Switch::OnStateEvent1(previous, state);
    // An end callback that arrives later for a cleared fixture finds nothing to remove and so
    // causes no release.
    touching->Clear();
    releaseSteps->Clear();
}

int32_t PressureSwitch::CurrentStep()
{
    return SimulationStepper::DoesInstanceExist() ? SimulationStepper::get_Instance()->stepCount : 0;
}

void PressureSwitch::OnContactBegin(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                                    Ref<GamePhysics::Contact>, bool& enabled)
{
    Ref<Vehicle> entity = EntityOf(other);
    // A fixture without a vehicle gives null here and is refused, so entity is not null below.
    if (!CanBeTriggeredBy(entity))
    {
        enabled = false;
        return;
    }
    if (touching->Count() == 0)
    {
        if (momentary)
            SetSwitch(true);
        else
        {
            int32_t releasedAt = 0;
            const bool released = releaseSteps->TryGetValue(entity->GetInstanceID(), ScriptRuntime::Out(releasedAt));
            // With a release at step 100, a press at step 103 compares 100 < 100 and does not
            // toggle, while one at 104 compares 100 < 101 and does. The fixture is listed either
            // way, so its leaving is noted as a new release.
            if (!released || releasedAt < CurrentStep() - kDebounceSteps)
                SetSwitch(true);
        }
        PlaySound(kPressSound);
    }
    // Listed once however many contacts it begins, because a single Remove must take it out.
    if (!touching->Contains(other))
        touching->Add(other);
}

void PressureSwitch::OnContactEnd(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other)
{
    // Remove runs first and fails for fixtures that were refused or already dropped; only the one
    // that empties the list goes on to release.
    if (!touching->Remove(other) || touching->Count() != 0)
        return;
    if (!momentary)
        if (Ref<Vehicle> entity = EntityOf(other); entity)
            releaseSteps->set_Item(entity->GetInstanceID(), CurrentStep());
    SetSwitch(false);
    PlaySound(kReleaseSound);
}

void PressureSwitch::DropLostFixtures()
{
    // Walks backwards, since RemoveAt shifts only the entries behind i, which were already tested.
    for (int32_t i = touching->Count() - 1; i >= 0; --i)
    {
        const Ref<GamePhysics::Fixture>& fixture = (*touching)[i];
        Ref<FarseerCollider> collider = FarseerCollider::OfFixture(fixture);
        // A collider that still exists but now holds another fixture makes the listed one stale
        // too.
        if (!collider || collider->get_fixture().Get() != fixture.Get())
            touching->RemoveAt(i);
    }
    if (touching->Count() != 0)
        return;
    // DropLostContacts calls this only with a list that is not empty, so an empty one here means
    // this pass removed the last fixture. Called on an empty list, it would release again.
    SetSwitch(false);
    PlaySound(kReleaseSound);
}
} // namespace Brenvik

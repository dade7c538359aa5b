/*
 * Runs a vehicle's life in the level: which of its body sets is active, its destruction, and its
 * return to the starting state. Awake collects the sets and decides once whether the vehicle is
 * valid; the enable, disable and state change steps do nothing of their own for an invalid one.
 * ResetVehicle is the common way back, used on each level state change and on disabling: it clears
 * the destroyed flag, ends a portal passage and makes the home set active again. Mass and centre
 * of mass come from the active set, velocities from its first body, the main one.
 */
#include "Game/Vehicles/Vehicle.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "Game/Saves/LossStatistics.h"
#include "Game/Simulation/ContainerRegistry.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using QuarnEngine::Object;
using BodySets = System::Collections::Generic::List<VehicleBodySet>;

namespace VehicleDetail
{
// Just the initial room; the list grows if a vehicle has more sets.
constexpr int32_t kBodySetCapacity = 4;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Checks the set, its list and the first entry in turn, so after a true result index 0 can be read
// without further checks. Later entries are not looked at.
bool HasBodies(const Ref<VehicleBodySet>& set)
{
    return set && set->rigidbodies && set->rigidbodies->Count() > 0 &&
           (*set->rigidbodies)[0];
}
} // namespace VehicleDetail
using namespace VehicleDetail;

void Vehicle::Ctor()
{
    bodySets = ScriptRuntime::New<BodySets>(kBodySetCapacity);
    StateListenerBehaviour::Ctor();
}

void Vehicle::Awake()
{
    StateListenerBehaviour::Awake();
    if (!bodySetsCollected)
        CollectBodySets();
    // Every accessor needs a body: a vehicle without one is reported here once and kept out of the run,
    // rather than failing at each step.
    valid = HasBodies(homeBodies);
    if (!valid)
    {
        QuarnEngine::Debug::LogError(
            VehicleDetail::Text("The vehicle has no body set with bodies; it stays out of the run"),
            Ref<QuarnEngine::Object>(this));
        // valid is already false here, so the vehicle's own part of OnDisable returns before it
        // touches the missing bodies.
        set_enabled(false);
    }
}

void Vehicle::CollectBodySets()
{
    bodySetsCollected = true;
    Ref<QuarnEngine::Transform> root = get_transform();
    // Looks at direct children only, in their order in the hierarchy, and the first set found
    // becomes the home set. Reordering the children therefore changes the set a vehicle starts
    // with.
    for (int32_t i = 0; i < root->get_childCount(); ++i)
        if (Ref<VehicleBodySet> set = root->GetChild(i)->GetComponent<VehicleBodySet>(); set)
            bodySets->Add(set);
    if (bodySets->Count() > 0)
        homeBodies = (*bodySets)[0];
}

void Vehicle::OnEnable()
{
    StateListenerBehaviour::OnEnable();
    if (!valid)
        return;
    if (SimulationStepper::DoesInstanceExist())
    {
        // Bound once and kept, because unsubscribing needs the same action that was subscribed.
        if (!m_OnSimulationStep)
            m_OnSimulationStep = System::Action<>::Bind<&Vehicle::OnSimulationStep>(this);
        Ref<GameEvent> afterStep = SimulationStepper::get_Instance()->afterStepPhase3;
        afterStep -= m_OnSimulationStep; // listed once, however often enabled
        afterStep += m_OnSimulationStep;
    }
    // Enabling always starts from the home set. Listeners of the change are told after the set is
    // in place and switched on, but before its portal handlers are attached.
    bodies = homeBodies;
    bodies->get_gameObject()->SetActive(true);
    if (ActiveBodiesChanged)
        ActiveBodiesChanged->Invoke();
    SubscribePortalHandlers(bodies, true);
}

void Vehicle::OnDisable()
{
    StateListenerBehaviour::OnDisable();
    if (!valid)
        return;
    // The singletons may already be gone when a scene closes, so they are asked for before the
    // instance is used.
    if (m_OnSimulationStep && FarseerWorld::DoesInstanceExist() && SimulationStepper::DoesInstanceExist())
        SimulationStepper::get_Instance()->afterStepPhase3 -= m_OnSimulationStep;
    // The reset comes before the unsubscribing. It may swap a foreign set for the home set and
    // subscribe the handlers there; in the other order those handlers would stay on the home set
    // of a disabled vehicle.
    ResetVehicle();
    SubscribePortalHandlers(bodies, false);
}

void Vehicle::OnStateEvent1(LevelState previous, LevelState state)
{
    StateListenerBehaviour::OnStateEvent1(previous, state);
    if (valid)
        ResetVehicle();
}

void Vehicle::set_isDestroyed(bool value)
{
    if (value == isDestroyed)
        return;
    isDestroyed = value;
    NotifyChanged();
}

std::optional<int32_t> Vehicle::GetPortalPair()
{
    // Outside a passage portalPair may still hold an old number, so it is handed out only while
    // entering or while a clone exists.
    if (entering || clone)
        return portalPair;
    return std::nullopt;
}

// Gives null for an invalid vehicle or an active set without bodies, so callers have to test the
// result.
Ref<FarseerRigidbody> Vehicle::GetMainBody()
{
    if (!valid || !HasBodies(bodies))
        return nullptr;
    return (*bodies->rigidbodies)[0];
}

void Vehicle::Destroy(DestroyInfo info)
{
    if (isDestroyed)
        return;
    if (indestructible)
    {
        QuarnEngine::Debug::LogWarning(VehicleDetail::Text("An indestructible vehicle was not destroyed"),
                                       Ref<QuarnEngine::Object>(this));
        return;
    }
    if (info.kind != DestroyInfo::kArrived)
        LossStatistics::ReportLoss(kind);
    // Handlers run before the flag is set, so they still see the vehicle as not destroyed.
    if (Destroyed)
        Destroyed->Invoke(info);
    if (!isDestroyed)
        set_isDestroyed(true);
    if (info.impulse.x != 0.0f || info.impulse.y != 0.0f)
        if (Ref<FarseerRigidbody> main = GetMainBody())
            main->AddLinearImpulseAtPosition(info.impulse * GetMass(), info.point);
}

// Switches off the active set and a clone's object, and leaves the vehicle component enabled.
// Destruction is handed to the registry rather than done here.
void Vehicle::DeactivateVehicle()
{
    if (bodies)
        bodies->get_gameObject()->SetActive(false);
    if (clone)
        clone->get_gameObject()->SetActive(false);
    if (scheduleDestroyOnDeactivate)
        ContainerRegistry::ScheduleDestroy(get_gameObject());
}

Vector2 Vehicle::GetCenterOfMass()
{
    if (!valid || !bodies)
    {
        // Without bodies the object's own position stands in, with z dropped.
        const QuarnEngine::Vector3 own = get_transform()->get_position();
        return Vector2{own.x, own.y};
    }
    float mass = 0.0f;
    return bodies->GetCenterOfMass(ScriptRuntime::Out<float>(mass));
}

float Vehicle::GetMass()
{
    if (!valid || !bodies)
        return 0.0f;
    // The mass is a by-product of the centre of mass calculation, so the centre is computed and
    // discarded.
    float mass = 0.0f;
    bodies->GetCenterOfMass(ScriptRuntime::Out<float>(mass));
    return mass;
}

Vector2 Vehicle::GetVelocity()
{
    Ref<FarseerRigidbody> main = GetMainBody();
    return main ? main->get_velocity() : Vector2{};
}

void Vehicle::SetVelocity(Vector2 value)
{
    if (Ref<FarseerRigidbody> main = GetMainBody())
        main->set_velocity(value);
}

float Vehicle::GetAngularVelocity()
{
    Ref<FarseerRigidbody> main = GetMainBody();
    return main ? main->get_angularVelocity() : 0.0f;
}

bool Vehicle::HasClone()
{
    return static_cast<bool>(clone);
}

bool Vehicle::IsActiveBodies(Ref<VehicleBodySet> set)
{
    // Compares identity, so a null argument matches when no set is active.
    return set.Get() == bodies.Get();
}

bool Vehicle::IsInPortal()
{
    return entering || HasClone();
}

void Vehicle::ResetVehicle()
{
    set_isDestroyed(false);
    // A reset is no completed passage: it ends one without counting it.
    mirrored = false;
    // Deregistering comes first, while portal and the passage state are still set; both are
    // cleared further down.
    if (IsInPortal() && !leaving)
        RegisterWithPortals(false);
    EndTransit();
    portal = nullptr;
    if (bodies.Get() != homeBodies.Get())
    {
        // The handlers move with the active set: taken off the old one before it is switched off,
        // then put on the home set.
        SubscribePortalHandlers(bodies, false);
        if (bodies)
            bodies->get_gameObject()->SetActive(false);
        bodies = homeBodies;
        SubscribePortalHandlers(bodies, true);
    }
    // Also runs when the set did not change, which brings back a home set that DeactivateVehicle
    // had switched off.
    if (bodies)
        bodies->get_gameObject()->SetActive(true);
    entering = false;
    leaving = false;
}
} // namespace Brenvik

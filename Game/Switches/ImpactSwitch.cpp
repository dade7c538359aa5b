/*
 * Listens to the impacts of the body that the base Awake finds and turns the channel on when an
 * accepted vehicle hits. Each impact goes through a chain of tests, from fixture to collider to
 * marker to vehicle, and the first that fails leaves vehicle and channel as they were. The
 * channel's on state is the only memory of a hit, so switching the channel off arms the switch
 * again.
 */
#include "Game/Switches/ImpactSwitch.h"

#include "Game/Hazards/Projectile.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Switches/ImpactingObject.h"
#include "Game/Switches/SwitchRegistry.h"
#include "Game/Vehicles/Vehicle.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "ScriptAPI/Core/Application.h"

namespace Brenvik
{
using QuarnEngine::Object;

void ImpactSwitch::Awake()
{
    Switch::Awake();
    // The base call above fills body, so it has to come first.
    if (!QuarnEngine::Application::get_isPlaying() || !body)
        return;
    m_OnImpact = System::Action<Ref<GamePhysics::Fixture>>::Bind<&ImpactSwitch::OnImpact>(this);
    Ostrevan::AtomicCallbackList::Subscribe(body->Impact, m_OnImpact);
}

void ImpactSwitch::OnDestroy()
{
    Switch::OnDestroy();
    // m_OnImpact is still null when Awake returned early and nothing was subscribed.
    if (body && m_OnImpact)
        Ostrevan::AtomicCallbackList::Unsubscribe(body->Impact, m_OnImpact);
}

void ImpactSwitch::OnImpact(Ref<GamePhysics::Fixture> other)
{
    if (!other || !registry || registry->IsOn(id))
        return;
    Ref<FarseerCollider> collider = FarseerCollider::OfFixture(other);
    if (!collider)
        return;
    Ref<ImpactingObject> impacting = collider->GetComponent<ImpactingObject>();
    if (!impacting)
        return;
    Ref<Vehicle> entity = impacting->get_entity();
    if (!entity || entity->kind != kConsumedKind || entity->get_isDestroyed())
        return;
    if (Ref<Projectile> projectile = entity->GetComponent<Projectile>(); projectile)
        projectile->Finish();
    entity->Destroy(DestroyInfo::Of(DestroyInfo::kConsumed));
    // Its bodies leave the world through the physics layer's deferred changes (the step is under way).
    entity->DeactivateVehicle();
    SetSwitch(true);
    PlaySound(kImpactSound);
}
} // namespace Brenvik

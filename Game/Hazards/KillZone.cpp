/*
 * Turns trigger overlaps on one body into destroyed vehicles and break requests for links. A
 * coroutine waits for the state broadcaster before it subscribes the handler; the handler refuses
 * an overlap or passes it to Handle, and Handle's result decides whether Triggered is raised. The
 * delegate is kept in a field because OnDestroy has to remove the same one that was added.
 */
#include "Game/Hazards/KillZone.h"

#include "Game/Bridge/BridgeLink.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/GameUtility.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
using QuarnEngine::Object;
using KillZoneTriggerHandler =
    System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>;

void KillZone::Ctor()
{
    vehicleKinds = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    SwitchableBehaviour::Ctor();
}

Ref<System::Object> KillZone::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> KillZone::Initialize()
{
    co_yield Ref<System::Object>(WaitForStateBroadcaster());
    body = GetComponent<FarseerRigidbody>();
    if (!body)
        co_return;
    m_OnTriggerEntered = KillZoneTriggerHandler::Bind<&KillZone::OnTriggerEntered>(this);
    body->TriggerEnter += m_OnTriggerEntered;
}

void KillZone::OnDestroy()
{
    // m_OnTriggerEntered is still null when the zone is destroyed before Initialize has got past
    // its wait; nothing was subscribed then.
    if (body && m_OnTriggerEntered)
        body->TriggerEnter -= m_OnTriggerEntered;
}

void KillZone::OnTriggerEntered(Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture> other,
                                Ref<GamePhysics::Contact> contact, bool& accept)
{
    // An empty list also keeps bridge links from being broken, although a link has no kind to
    // match.
    if (!vehicleKinds || vehicleKinds->Count() == 0 || !isActive)
    {
        accept = false;
        return;
    }
    if (Handle(other, contact) && Triggered)
        Triggered->Invoke();
}

bool KillZone::Handle(const Ref<GamePhysics::Fixture>& other, const Ref<GamePhysics::Contact>& contact)
{
    Ref<FarseerCollider> collider =
        FarseerCollider::OfFixture(other);
    if (!collider)
        return false;
    if (Ref<Vehicle> vehicle = collider->GetComponentInParent<Vehicle>(); vehicle)
    {
        // A vehicle of an unlisted kind ends the search here, before the link test, and accept
        // keeps the value it came with.
        if (!vehicleKinds->Contains(vehicle->get_kind()))
            return false;
        DestroyInfo info = DestroyInfo::Of(reason);
        info.point = GameUtility::GetContactPoint(contact, 0);
        info.duration = fadeDuration;
        vehicle->Destroy(info);
        if (slowOtherBody)
            if (Ref<FarseerRigidbody> otherBody = collider->get_rigidbody(); otherBody)
            {
                // Halves the touched collider's body alone, so (4, -10) becomes (2, -5); the
                // vehicle's other bodies are not slowed here.
                otherBody->set_velocity(otherBody->get_velocity() * 0.5f);
                otherBody->set_angularVelocity(otherBody->get_angularVelocity() * 0.5f);
            }
        return true;
    }
    Ref<BridgeLink> link = collider->GetComponent<BridgeLink>();
    // A link that is already broken counts as nothing done, so Triggered is not raised for it.
    if (!link || link->IsBroken)
        return false;
    link->RequestBreak();
    return true;
}
} // namespace Brenvik

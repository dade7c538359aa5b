#include "Game/Bridge/BridgeElement.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Simulation/SimulationStepper.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/GamePhysics2D/Body.h"

namespace Brenvik
{

void BridgeElement::Ctor()
{
    changed = ScriptRuntime::New<GameEvent>();
    SelectionChanged = ScriptRuntime::New<GameEvent>();
    broken = ScriptRuntime::New<GameEvent>();
    destroyed = ScriptRuntime::New<GameEvent>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

bool BridgeElement::HasController()
{
    // A reference test, not the engine's liveness test: every element asks in every step, and a controller
    // that goes clears its elements' references first (its teardown deinitialises them).
    return static_cast<bool>(controller);
}

void BridgeElement::ElementInitialize()
{
    if (!controller && BridgeController::DoesInstanceExist())
        controller = BridgeController::get_Instance();
    if (!body)
        body = get_gameObject()->GetComponent<FarseerRigidbody>();
    if (body)
    {
        body->set_bodyType(GamePhysics::BodyTypes::kKinematic);
        body->set_ignoreGravity(true);
        body->set_linearDamping(controller ? controller->elementLinearDamping : 0.0f);
    }
    // A pooled element taken again lives anew: its last life's destruction (the pool replays OnDestroy
    // when it takes an element back) must not stop the next one.
    destroyedFlag = false;
    m_GoingWithItsObject = false;
    alive = true;
    initialised = true;
}

void BridgeElement::ElementDeinitialize()
{
    alive = false;
    initialised = false;
}

void BridgeElement::OnDestroy()
{
    Ostrevan::ExtendedBehaviour::OnDestroy();
    m_GoingWithItsObject = true;
    if (alive)
        ElementDeinitialize();
}

bool BridgeElement::IsDynamic()
{
    return body && body->bodyType == GamePhysics::BodyTypes::kDynamic; // the stored type: there may be no body
}

void BridgeElement::SetDynamic(bool dynamic)
{
    if (!body)
        return;
    if (SimulationStepper::DoesInstanceExist() && !SimulationStepper::get_Instance()->allowElementSwitch)
        return;
    if (IsDynamic() == dynamic)
        return;
    if (dynamic)
    {
        body->set_bodyType(GamePhysics::BodyTypes::kDynamic);
        const float mass = GetMass();
        body->set_mass(mass > 0.0f ? mass : 1.0f);
    }
    else
        body->set_bodyType(GamePhysics::BodyTypes::kKinematic);
}

void BridgeElement::DestroyElement(bool skipDestroyedEvent)
{
    if (destroyedFlag)
        return;
    destroyedFlag = true;
    OnElementDestroyed();
    if (!skipDestroyedEvent)
        destroyed->Raise();
    if (alive)
        ElementDeinitialize();
    Ostrevan::ObjectPoolController::DestroyImmediate(get_gameObject());
}

void BridgeElement::RaiseSelectionChanged()
{
    SelectionChanged->Raise();
}
} // namespace Brenvik

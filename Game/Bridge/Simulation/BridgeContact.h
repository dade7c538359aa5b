#pragma once
// BridgeContact: a part of a vehicle that rests on the bridge. Drivable links find it among the bridge
// controller's simulated objects each step, push its body back out when it sinks into them, hold it up with
// a support force that grows as it sinks and pass the reaction to their joints; they write back whether it
// is on the bridge, the surface normal, a time counter and the last support force. Model units for gaps,
// scene units for positions and forces. Main thread only.
#include "Game/Bridge/Simulation/SimulatedObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class FarseerRigidbody;

class BridgeContact final : public SimulatedObject
{
    SCRIPT_CLASS(BridgeContact, SimulatedObject)

public:
    // The side of the bridge the vehicle belongs on: the reference transform's position, the contact's own
    // when none is set.
    QuarnEngine::Vector3 GetReferencePoint();
    // The force holding the body up at gap (model units from the link line): none beyond the contact radius
    // plus the controller's contact skin; the full force once the body sank a soft zone deep, a linear share
    // before; times the controller's gravity.
    float SupportForce(float gap);
    Ref<FarseerRigidbody> GetBody();

    Ref<QuarnEngine::Transform> reference;
    float contactRadius = 0.5f;
    float maxSupportForce = 10.0f;
    float softZone = 0.1f;
    // The vehicle's mass over its divisor: scales the force the vehicle gets and passes on.
    float forceScale = 1.0f;

    // Written by the links.
    bool onBridge = false;
    QuarnEngine::Vector2 surfaceNormal{};
    float timeCounter = 0.0f;
    float lastSupportForce = 0.0f;

private:
    Ref<FarseerRigidbody> m_Body; // the own object's body, once found
};
} // namespace Brenvik

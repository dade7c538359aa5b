#include "Game/Bridge/Simulation/BridgeContact.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"

namespace Brenvik
{
QuarnEngine::Vector3 BridgeContact::GetReferencePoint()
{
    return reference ? reference->get_position() : get_transform()->get_position();
}

float BridgeContact::SupportForce(float gap)
{
    if (!BridgeController::DoesInstanceExist())
        return 0.0f;
    Ref<BridgeController> controller = BridgeController::get_Instance();
    const float penetration = contactRadius + controller->contactSkin - gap;
    if (penetration <= 0.0f)
        return 0.0f;
    const float share = penetration < softZone ? penetration / softZone : 1.0f;
    return maxSupportForce * share * controller->gravity;
}

Ref<FarseerRigidbody> BridgeContact::GetBody()
{
    // Every drivable link asks every contact each step: the lookup is kept once found (callers test
    // the body's liveness themselves).
    if (!m_Body)
        m_Body = GetComponent<FarseerRigidbody>();
    return m_Body;
}
} // namespace Brenvik

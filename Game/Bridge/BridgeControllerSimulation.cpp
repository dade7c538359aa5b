/*
 * Supplies the physics rules for the bridge's links: the force of a stretched or compressed link,
 * the speed caps on a body, and an explosion. Bodies move in scene units while joints and settings
 * such as maxLinearSpeed are in model units, so values pass through ModelUnits before they meet a
 * body.
 */
#include "Game/Bridge/BridgeController.h"

#include "Game/Bridge/BridgeJoint.h"
#include "Game/Bridge/BridgeLink.h"
#include "Game/BridgeData/LinkTypes.h"
#include "Game/LevelData/ModelUnits.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/GameObject.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
using QuarnEngine::Object;

// Positive pushes the ends apart, negative pulls them together, growing with the square root of
// the change. At rest length 4, current length 4.25 and stiffness 200, outside the dead zone, the
// force is -0.5 * 200 * 0.1 = -10.
float BridgeController::LinkForce(LinkType type, float restLength, float currentLength)
{
    const float d = restLength - currentLength;
    if (std::fabs(d) < forceDeadZone)
        return 0.0f;
    if (type == LinkType::Rope && d > 0.0f) // a rope has no strength in compression
        return 0.0f;
    const float sign = d > 0.0f ? 1.0f : -1.0f;
    return std::sqrt(std::fabs(d)) * GetStiffness(type) * sign * 0.1f;
}

void BridgeController::LimitBodySpeed(Ref<FarseerRigidbody> body)
{
    if (!body || !body->get_hasBody())
        return;
    const Vector2 v = body->get_velocity();
    const float speed = v.get_magnitude();
    const float limit = ModelUnits::ToScene(maxLinearSpeed);
    // Scaling keeps the direction: (6, 8) under a limit of 5 becomes (3, 4).
    if (speed > limit)
        body->set_velocity(v * (limit / speed));
    const float w = body->get_angularVelocity();
    if (std::fabs(w) > maxAngularSpeed)
        body->set_angularVelocity(w * (maxAngularSpeed / std::fabs(w)));
}

// The radius decides just which unanchored joints lose their links; the push afterwards reaches
// every live link with a body and a collider, however far away.
void BridgeController::Blast(Vector2 center, float radius)
{
    // A joint whose last link breaks leaves the list, so the walk goes over a copy.
    Ref<System::Array<BridgeJoint>> snapshot = joints->ToArray();
    for (int32_t i = 0; i < snapshot->Length(); ++i)
    {
        Ref<BridgeJoint> joint = snapshot->Data()[i];
        if (!joint || !joint->IsRegistered() || !joint->alive || joint->anchored ||
            (joint->GetPosition() - center).get_magnitude() > radius)
            continue;
        Ref<Links> attached = joint->GetLinks();
        for (int32_t j = 0; j < attached->Count(); ++j)
            if ((*attached)[j]->alive && !(*attached)[j]->IsBroken)
                (*attached)[j]->Break();
    }
    const Vector2 worldCenter = ModelUnits::ToScene(center);
    for (int32_t i = 0; i < links->Count(); ++i)
    {
        BridgeLink& link = *(*links)[i];
        if (!link.body || !link.body->get_hasBody() || !link.alive || !link.collider)
            continue;
        const QuarnEngine::Vector3 c = link.collider->GetBounds().get_center();
        const Vector2 diff = Vector2{c.x, c.y} - worldCenter;
        // The floor of 2 scene units caps the push near the center and avoids a division by zero:
        // at distance 0.5 the force is explosionStrength / 2, at 8 it is explosionStrength / 8.
        const float r = std::max(diff.get_magnitude(), 2.0f);
        link.body->AddForce(diff.get_normalized() * (explosionStrength / r));
    }
}
} // namespace Brenvik

/*
 * Builds or updates a circle shape in two steps: the centre is computed first and stored in
 * m_Center, then the radius and density are applied to the existing shape or to a new one kept in
 * m_Circle.
 */
#include "Game/PhysicsComponents/FarseerCircleCollider.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>

namespace Brenvik
{
float FarseerCircleCollider::ScaleFactor()
{
    const QuarnEngine::Vector3 scale = get_transform()->get_lossyScale();
    return std::max(scale.x, std::max(scale.y, scale.z));
}

void FarseerCircleCollider::ComputeCenter(Ref<FarseerRigidbody> body)
{
    m_Center = BodyFramePoint(body, offset);
    if (m_Circle)
        m_Circle->set_Position(m_Center);
}

Ref<GamePhysics::Shape> FarseerCircleCollider::UpdateShape(Ref<FarseerRigidbody> body,
                                                           Ref<GamePhysics::Shape> existing)
{
    ComputeCenter(body);
    if (existing)
    {
        if (GamePhysics::CircleShape* circle = ScriptRuntime::Cast<GamePhysics::CircleShape>(existing.Get()).Get())
            circle->set_Radius(radius * ScaleFactor());
        existing->set_Density(density);
        return existing;
    }
    m_Circle = ScriptRuntime::New<GamePhysics::CircleShape>(radius * ScaleFactor(), density);
    // ComputeCenter ran before this circle existed and could only store the centre, so a new
    // circle gets its position here.
    m_Circle->set_Position(m_Center);
    return m_Circle;
}
} // namespace Brenvik

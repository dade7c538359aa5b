#pragma once
// FarseerCircleCollider: a circle about `offset` in the object's local space, its centre in the rigid
// body's frame and its radius scaled by the largest component of the transform's lossy scale.
// Main thread only.
#include "Game/PhysicsComponents/FarseerCollider.h"

namespace Brenvik
{
class FarseerCircleCollider final : public FarseerCollider
{
    SCRIPT_CLASS(FarseerCircleCollider, FarseerCollider)

public:
    float ScaleFactor();
    // The centre in the body frame; moves the collider's circle there when it has one.
    void ComputeCenter(Ref<FarseerRigidbody> body);
    Ref<GamePhysics::Shape> UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing) override;

    Vector2 offset{};
    float radius = 0.5f;
    Vector2 m_Center{};
    Ref<GamePhysics::CircleShape> m_Circle;
};
} // namespace Brenvik

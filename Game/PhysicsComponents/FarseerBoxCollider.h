#pragma once
// FarseerBoxCollider: a box of `size` about `offset` in the object's local space, its corners carried into
// the rigid body's frame with the transform's scale and rotation, as a polygon over the collider's own
// vertex list (rewritten in place when the shape is rebuilt). Main thread only.
#include "Game/PhysicsComponents/FarseerCollider.h"

namespace Brenvik
{
class FarseerBoxCollider final : public FarseerCollider
{
    SCRIPT_CLASS(FarseerBoxCollider, FarseerCollider)

public:
    void Ctor();
    // Clears the list, then the four corners counter-clockwise from the lower left.
    void ComputeVertices(Ref<FarseerRigidbody> body, Ref<System::Collections::Generic::List<Vector2>> vertices);
    Ref<GamePhysics::Shape> UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing) override;

    Vector2 offset{};
    Vector2 size{1.0f, 1.0f};
    Ref<System::Collections::Generic::List<Vector2>> m_Vertices;
};
} // namespace Brenvik

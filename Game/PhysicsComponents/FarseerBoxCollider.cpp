/*
 * Supplies a box as a four-cornered polygon: ComputeVertices writes the corners into the list it
 * is given, and UpdateShape creates a shape from them if none exists yet.
 */
#include "Game/PhysicsComponents/FarseerBoxCollider.h"

#include "Game/PhysicsComponents/FarseerRigidbody.h"

namespace Brenvik
{
void FarseerBoxCollider::Ctor()
{
    m_Vertices = ScriptRuntime::New<System::Collections::Generic::List<Vector2>>(4);
    FarseerCollider::Ctor();
}

void FarseerBoxCollider::ComputeVertices(Ref<FarseerRigidbody> body,
                                         Ref<System::Collections::Generic::List<Vector2>> vertices)
{
    vertices->Clear();
    const Vector2 h{size.x * 0.5f, size.y * 0.5f};
    // Counter-clockwise from the lower left for a positive size. Size (2, 4) with offset (1, 0)
    // gives (0, -2), (2, -2), (2, 2), (0, 2) before BodyFramePoint.
    const Vector2 corners[] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    for (const Vector2& corner : corners)
        vertices->Add(BodyFramePoint(body, Vector2{offset.x + corner.x, offset.y + corner.y}));
}

Ref<GamePhysics::Shape> FarseerBoxCollider::UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing)
{
    ComputeVertices(body, m_Vertices);
    Ref<GamePhysics::Shape> shape = existing;
    if (!shape)
        shape = ScriptRuntime::New<GamePhysics::PolygonShape>(m_Vertices, density);
    shape->set_Density(density);
    return shape;
}
} // namespace Brenvik

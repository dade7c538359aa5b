#pragma once
// FarseerChainCollider: a chain of edges through `_vertices` (the object's local space) in the rigid
// body's frame, solid from both sides. A chain whose last point repeats its first becomes a loop and stays
// one. Main thread only.
#include "Game/PhysicsComponents/FarseerCollider.h"

namespace Brenvik
{
class FarseerChainCollider final : public FarseerCollider
{
    SCRIPT_CLASS(FarseerChainCollider, FarseerCollider)

public:
    void Ctor();
    // Stores the points (a repeated closing point is dropped from the given list itself); an empty list
    // raises IndexOutOfRangeException and changes nothing.
    void SetPoints(Ref<System::Collections::Generic::List<Vector2>> points);
    void ComputeVertices(Ref<FarseerRigidbody> body, Ref<System::Collections::Generic::List<Vector2>> vertices);
    Ref<GamePhysics::Shape> UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing) override;
    bool get_isLoop() const { return m_Loop; }

    Ref<System::Collections::Generic::List<Vector2>> _vertices;
    bool m_Loop = false;
    Ref<System::Collections::Generic::List<Vector2>> m_ChainVertices;
};
} // namespace Brenvik

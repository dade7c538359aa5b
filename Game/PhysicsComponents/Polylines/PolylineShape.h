#pragma once
// PolylineShape: the shape of an editor object drawn as a line of points (a path, a rail). Its points are
// in the local space of the component's transform, in order; Rebuild hands them to the generator beside
// it, the object's TerrainShape, which makes the mesh and the collider again (logged, and nothing done,
// when there is none). Changed follows every SetPoints and every rebuild. Main thread.
#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class PolylineShape final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(PolylineShape, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    // Stores the list given (null: an empty one) and the flag; the points' owner becomes this shape.
    void SetPoints(Ref<System::Collections::Generic::List<ShapePoint>> newPoints, bool isClosed);
    // The point's local position (z 0) in world space.
    QuarnEngine::Vector3 TransformPoint(Ref<ShapePoint> point);
    void Rebuild();

    SCRIPT_EVENT(Changed, System::Action<>)
    Ref<System::Collections::Generic::List<ShapePoint>> points;
    float period = 0.0f;
    bool closed = false;

private:
    SCRIPT_HIDDEN void RaiseChanged();
};
} // namespace Brenvik

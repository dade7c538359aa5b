/*
 * Keeps an ordered list of points in local space and makes geometry from it by passing the bare
 * positions to the TerrainShape on the same object. SetPoints stores the list and announces it
 * without touching the mesh; Rebuild pushes the current points on. Both announce last, so a
 * Changed handler sees the finished state.
 */
#include "Game/PhysicsComponents/Polylines/PolylineShape.h"

#include "Game/PhysicsComponents/Polylines/ShapePoint.h"
#include "Game/PhysicsComponents/TerrainShape.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"

namespace Brenvik
{
using ShapePointList = System::Collections::Generic::List<ShapePoint>;

void PolylineShape::Ctor()
{
    points = ScriptRuntime::New<ShapePointList>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

void PolylineShape::SetPoints(Ref<ShapePointList> newPoints, bool isClosed)
{
    // The list is kept, not copied, so the caller's later edits to it show up here.
    points = newPoints ? newPoints : ScriptRuntime::New<ShapePointList>();
    closed = isClosed;
    for (int32_t i = 0; i < points->Count(); ++i)
        if (Ref<ShapePoint> point = (*points)[i])
            point->owner = Ref<QuarnEngine::Component>(this);
    RaiseChanged();
}

QuarnEngine::Vector3 PolylineShape::TransformPoint(Ref<ShapePoint> point)
{
    // A null point counts as the local origin.
    const QuarnEngine::Vector2 local = point ? point->position : QuarnEngine::Vector2{};
    return get_transform()->TransformPoint(QuarnEngine::Vector3{local.x, local.y, 0.0f});
}

void PolylineShape::Rebuild()
{
    Ref<TerrainShape> generator = GetComponent<TerrainShape>();
    if (!generator)
    {
        QuarnEngine::Debug::LogError(System::String::FromUtf8("PolylineShape: no shape generator on the object"),
                                     Ref<QuarnEngine::Object>(this));
        return;
    }
    Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> outline =
        ScriptRuntime::New<System::Collections::Generic::List<QuarnEngine::Vector2>>(points->Count());
    // Null entries are skipped, so outline indices can differ from those in points.
    for (int32_t i = 0; i < points->Count(); ++i)
        if (Ref<ShapePoint> point = (*points)[i])
            outline->Add(point->position);
    // SetPolygon must come first: the generator's Rebuild works from the copy it makes.
    generator->SetPolygon(outline, closed);
    generator->Rebuild();
    RaiseChanged();
}

void PolylineShape::RaiseChanged()
{
    if (Ref<System::Action<>> handlers = Changed)
        handlers->Invoke();
}
} // namespace Brenvik

#pragma once
// TerrainShape: the component of a terrain shape prefab. Given a closed polygon (points in the object's
// local space) it rebuilds its mesh, a triangulation whose triangles cover the polygon
// (handed to a MeshFilter beside it, drawn by a MeshRenderer there), and its collider, a looped chain over
// the same points. The collider belongs to the physics components above this area: they install the hook
// that makes it (Game/GameModule.cpp); without the hook the shape has a mesh only. Main thread.
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class TerrainShape;

struct TerrainShapeHooks
{
    // Gives the shape's object its collider over the points (closed: one loop).
    void (*applyCollider)(TerrainShape& shape, Ref<System::Collections::Generic::List<Vector2>> points,
                          bool closed) = nullptr;
};

class TerrainShape final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(TerrainShape, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // Keeps a copy of the points (and hands them to a PolylinePath on the object, at once); the mesh and
    // collider change at the next Rebuild.
    void SetPolygon(Ref<System::Collections::Generic::List<Vector2>> polygon, bool isClosed);
    // Fewer than three points make an empty mesh and no collider.
    void Rebuild();
    Ref<QuarnEngine::Mesh> get_Mesh() { return mesh; }

    // The hooks are kept by address: pass ones that live as long as the module. Null uninstalls.
    SCRIPT_HIDDEN static void SetHooks(const TerrainShapeHooks* hooks) { s_Hooks = hooks; }
    // Ear clipping of a simple polygon of either orientation, collinear points dropped; indices into the
    // points, three per triangle, each triangle in the polygon's own orientation.
    SCRIPT_HIDDEN static std::vector<int32_t> Triangulate(const std::vector<Vector2>& polygon);

    Ref<System::Collections::Generic::List<Vector2>> points;
    bool closed = false;
    Ref<QuarnEngine::Mesh> mesh;

private:
    SCRIPT_HIDDEN static inline const TerrainShapeHooks* s_Hooks = nullptr;
};
} // namespace Brenvik

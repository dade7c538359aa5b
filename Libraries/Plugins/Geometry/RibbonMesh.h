#pragma once
// RibbonMesh: turns a polyline in the object's local space into a flat strip of a fixed width and hands
// it to the object's MeshFilter. Corners are setback (a subdivided outer edge), rounded (circular arcs)
// or separate (segments that do not join). u runs across the width (1 on edge A, 0 on edge B), v along
// the accumulated length; the strip may carry back faces. The mesh is rebuilt from scratch, and its
// normals and bounds recalculated, only when the points or settings change through the calls below.
// Main thread.
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/List.h"

#include <cstdint>
#include <vector>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;
using Vector3List = System::Collections::Generic::List<QuarnEngine::Vector3>;

enum class RibbonCornerStyle : int32_t
{
    Setback = 0,
    Rounded = 1,
    Separate = 2,
};

class RibbonMesh final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(RibbonMesh, QuarnEngine::MonoBehaviour)

public:
    // The name every built mesh carries, empty or not.
    SCRIPT_HIDDEN static constexpr const char* kMeshName = "Ribbon";
    SCRIPT_HIDDEN static constexpr float kGizmoRadius = 0.05f;

    void Ctor();
    // Inspector edits while playing rebuild from the children; outside play nothing happens.
    void OnValidate() { RefreshIfPlaying(); }
    void RefreshIfPlaying();
    // The gizmo pass: a cyan sphere of kGizmoRadius at every setback point, in world space, whatever the
    // corner style. No gizmo renderer exists here, so the spheres are recorded in gizmoSpheres.
    void OnDrawGizmos();

    void RebuildFromChildren();
    void AddPoints(Ref<Vector3List> newPoints);
    void AddPoint(float x, float y, float z);
    void ClearPoints();
    void BuildMesh();

    // The processed point lists of each corner style (at least two input points).
    Ref<Vector3List> SetbackPoints();
    Ref<Vector3List> RoundedPoints();
    Ref<Vector3List> CopyPoints();
    static void RemoveNearDuplicates(Ref<Vector3List> processed);
    void ApplyToMesh(Ref<QuarnEngine::Mesh> target, Ref<Vector3List> vertices,
                     Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> uvs, int32_t quadCount);

    RibbonCornerStyle cornerStyle = RibbonCornerStyle::Setback;
    float width = 1.0f;
    float cornerRadius = 1.0f;
    float degreesPerSegment = 15.0f;
    QuarnEngine::Vector3 upAxis{0.0f, 1.0f, 0.0f};
    bool doubleSided = true;
    Ref<Vector3List> points;
    Ref<QuarnEngine::Mesh> mesh;
    Ref<QuarnEngine::MeshFilter> meshFilter;

    // The sphere centres of the last gizmo pass.
    SCRIPT_HIDDEN std::vector<QuarnEngine::Vector3> gizmoSpheres;

private:
    bool SettingsValid() const;
    // Whether the mesh is the one the last build filled and still has only the channels a build
    // writes (positions, normals, UVs): its clear then keeps that layout, so the next build's vertices
    // fill it once instead of laying the block out again for the UVs and again for the normals.
    bool KeepsBuiltLayout();

    // The last build's arrays handed to the mesh (which copies them), refilled by the next build of
    // the same length: a route preview rebuilds at every hover change, and fresh arrays of this size
    // cost each build their zeroed pages.
    SCRIPT_HIDDEN Ref<System::Array<QuarnEngine::Vector3>> m_BuiltVertices;
    SCRIPT_HIDDEN Ref<System::Array<QuarnEngine::Vector2>> m_BuiltUvs;
    SCRIPT_HIDDEN Ref<System::Array<int32_t>> m_BuiltIndices;
    // The edge vertices and their UVs of the last build, emptied and refilled by the next one, which
    // then grows no list.
    SCRIPT_HIDDEN Ref<Vector3List> m_EdgeVertices;
    SCRIPT_HIDDEN Ref<System::Collections::Generic::List<QuarnEngine::Vector2>> m_EdgeUvs;
    // The mesh the last build filled (a caller may give the ribbon another one).
    SCRIPT_HIDDEN Ref<QuarnEngine::Mesh> m_LayoutMesh;
};
} // namespace OstrevanPlugins

SCRIPT_ENUM(OstrevanPlugins::RibbonCornerStyle)

/*
 * Builds a flat or upright ribbon mesh along a path, with optional caps and extensions at the ends
 * of an open one. Start registers the component with the sequencer; InitializeSteps finds the
 * path, mesh filter and state source, subscribes to path changes and builds for the first time.
 * Build then turns the path into working points, widens each into a pair of vertices, and adds
 * UVs, quads, normals and tangents. RunRoutine rebuilds, as does a path change while the level is
 * stopped.
 */
#include "Game/Decoration/PathStripMesh.h"

#include "Game/Events/GeometryEvents.h"
#include "Game/LevelLoading/SceneStartSequencer.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector4.h"

#include <algorithm>
#include <vector>

namespace Brenvik
{
namespace PathStripMeshCpp
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Vector2List = System::Collections::Generic::List<Vector2>;

// The slack of the cap regions' distance tests.
constexpr float kCapSlack = 0.00001f;

// A centre point of the strip in world space, with its distance from the strip's start, which is
// the extended or trimmed start on an open path.
struct WorkingPoint
{
    Vector2 position;
    float distance = 0.0f;
};

Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}

bool Coincide(Vector2 a, Vector2 b)
{
    return QuarnEngine::Mathf::Approximately(Vector2::Distance(a, b), 0.0f);
}

// The working points of an open path with its caps and extensions, sorted by distance.
std::vector<WorkingPoint> OpenPoints(PolylinePath& path, float s, float e, float D, float F, float L, float M)
{
    // Distances count from the strip's start, so a path point at distance x is stored at x + s and
    // the strip ends at M. At least two path points are required, which Build checks.
    std::vector<WorkingPoint> out;
    const int32_t count = path.get_Count();
    auto world = [&](int32_t j) { return path.GetPoint(j); };
    auto at = [&](float d) { return XY(path.GetPointAtDistance(d)); };
    for (int32_t j = 0; j < count; ++j)
    {
        if (j == 0)
        {
            Vector2 start = world(0);
            // A negative extension trims the path, a positive one prolongs the first segment
            // backwards: for a path from (0, 0) towards (4, 0), s = 2 starts the strip at (-2, 0).
            if (s < 0.0f)
                start = at(-s);
            else if (s > 0.0f)
                start = world(0) + (world(1) - world(0)).get_normalized() * -s;
            out.push_back({start, 0.0f});
            // The cap's boundary gets a point of its own, on the straight extension if the cap
            // ends there, otherwise on the path. With s = 2, D = 1 ends one unit before the first
            // path point and D = 3 lies at path distance 1.
            if (D > 0.0f)
                out.push_back({D - s < 0.0f ? start + (world(0) - start).get_normalized() * D : at(D - s), D});
        }
        if (j > 0 && j < count - 1)
        {
            const float d = (*path.points)[j].distance + s;
            if (!(d <= 0.0f || d == D || d >= L || d == L - F))
                out.push_back({world(j), d});
        }
        if (j == count - 1 && count >= 2)
        {
            if (F > 0.0f)
            {
                const Vector2 q = out.back().position;
                out.push_back({F - e < 0.0f ? world(j) + (world(j) - q).get_normalized() * (e - F)
                                            : at((*path.points)[j].distance - F + e),
                               M - F});
            }
            Vector2 end = world(j);
            if (e < 0.0f)
                end = at(L + e);
            else if (e > 0.0f)
                end = world(j) + (world(j) - world(j - 1)).get_normalized() * e;
            out.push_back({end, M});
        }
    }
    // The cap boundary is added before path points that may lie inside the cap: D = 3 with a
    // stored path point at 1 gives 0, 3, 1 until sorted.
    std::stable_sort(out.begin(), out.end(),
                     [](const WorkingPoint& a, const WorkingPoint& b) { return a.distance < b.distance; });
    return out;
}

std::vector<WorkingPoint> ClosedPoints(PolylinePath& path)
{
    std::vector<WorkingPoint> out;
    const int32_t count = path.get_Count();
    for (int32_t j = 0; j < count; ++j)
        out.push_back({path.GetPoint(j), (*path.points)[j].distance});
    if (count > 0)
    {
        // The first point appears twice, at 0 and again as the closing point, so that u can keep
        // rising over the last quad. This relies on points[0].distance holding the full loop
        // length on a closed path.
        out[0].distance = 0.0f;
        out.push_back({path.GetPoint(0), (*path.points)[0].distance});
    }
    return out;
}

// Drops each point that coincides with the one kept before it.
std::vector<WorkingPoint> MergeCoincident(const std::vector<WorkingPoint>& points)
{
    // A zero-length segment has no direction, so its normal would be zero and the strip would lose
    // its width there.
    std::vector<WorkingPoint> out;
    out.reserve(points.size());
    for (const WorkingPoint& p : points)
        if (out.empty() || !Coincide(out.back().position, p.position))
            out.push_back(p);
    return out;
}
} // namespace PathStripMeshCpp
using namespace PathStripMeshCpp;

void PathStripMesh::Ctor()
{
    Ostrevan::TaskBehaviour::Ctor();
}

Ref<System::Object> PathStripMesh::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> PathStripMesh::InitializeSteps()
{
    if (!path)
        path = GetComponentInParent<PolylinePath>();
    if (!meshFilter)
        meshFilter = GetComponent<QuarnEngine::MeshFilter>();
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::TaskBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<StateBroadcaster>(this, stateSource)));
    if (!path)
        ScriptRuntime::ThrowNullReference();
    // Subscribing waits until after the yield, because OnPathChanged raises while stateSource is
    // null.
    path->add_Changed(System::Action<>::Bind<&PathStripMesh::OnPathChanged>(this));
    Build();
}

Ref<System::Collections::IEnumerator> PathStripMesh::RunRoutine(int32_t)
{
    co_yield nullptr;
    Build();
}

void PathStripMesh::Start()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    Ref<SceneStartSequencer> sequencer = QuarnEngine::Object::FindObjectOfType<SceneStartSequencer>();
    if (!sequencer)
        ScriptRuntime::ThrowNullReference();
    sequencer->Register(Ref<Ostrevan::TaskBehaviour>(this));
}

void PathStripMesh::OnPathChanged()
{
    if (!stateSource)
        ScriptRuntime::ThrowNullReference();
    // In other states a path change leaves the mesh as it is until Build next runs.
    if (stateSource->get_State() == LevelState::kStopped)
        Build();
}

Vector3 PathStripMesh::ComputeSegmentNormal(Vector2 a, Vector2 b)
{
    const Vector2 v = b - a;
    const Vector2 n = Ostrevan::VectorExtensions::Rotate(v, 90.0f).get_normalized();
    // Turns the flat normal a quarter turn about the segment itself, so the strip's width runs
    // along z instead of across the path in the xy plane.
    if (orientation == StripOrientation::Upright)
        return QuarnEngine::Quaternion::AngleAxis(90.0f, Vector3{v.x, v.y, 0.0f}) * Vector3{n.x, n.y, 0.0f};
    return Vector3{n.x, n.y, 0.0f};
}

void PathStripMesh::AddUv(Ref<Vector2List> uv0, Ref<Vector2List> uv1, bool toChannel1, float u, float v, float angle)
{
    if (!toChannel1)
        uv0->Add(Vector2{u, v});
    else
        uv1->Add(Ostrevan::VectorExtensions::RotateAround(Vector2{u, v}, Vector2{0.5f, 0.5f}, angle));
}

void PathStripMesh::Build()
{
    if (!meshFilter)
        meshFilter = GetComponent<QuarnEngine::MeshFilter>();
    if (!meshFilter)
        return;
    // The path is checked before the old mesh goes, so a build that cannot run leaves the mesh drawn.
    if (!path)
        ScriptRuntime::ThrowNullReference();
    // The filter's shared mesh counts as owned by this component: a rebuild destroys it, so a mesh
    // used elsewhere must not be assigned there.
    if (Ref<QuarnEngine::Mesh> old = meshFilter->get_sharedMesh())
        QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(old));
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<System::Collections::Generic::List<Vector3>> positions = ScriptRuntime::New<System::Collections::Generic::List<Vector3>>();
    Ref<System::Collections::Generic::List<int32_t>> indices = ScriptRuntime::New<System::Collections::Generic::List<int32_t>>();
    Ref<Vector2List> uv0 = ScriptRuntime::New<Vector2List>();
    Ref<Vector2List> uv1 = ScriptRuntime::New<Vector2List>();

    uvScale = std::max(0.0f, uvScale);
    const float L = path->length;
    // Cap lengths are multiples of the width: width 2 with factor 0.5 gives a cap 1 long. Caps and
    // extensions do not affect a closed path.
    const float D = width * startCapFactor;
    const float F = width * endCapFactor;
    const float M = L + startExtension + endExtension;
    const float H = width * 0.5f;
    const bool closed = path->closed;
    std::vector<WorkingPoint> points;
    if (path->get_Count() >= 2)
        points = MergeCoincident(closed ? ClosedPoints(*path)
                                        : OpenPoints(*path, startExtension, endExtension, D, F, L, M));
    // A lone point has no neighbour, and the loop below would read index -1 for it. Cleared, it
    // leads to an empty mesh that still replaces the old one.
    if (points.size() < 2)
        points.clear();

    const int32_t count = static_cast<int32_t>(points.size());
    const bool capped = !closed && (D > 0.0f || F > 0.0f);
    Ref<QuarnEngine::Transform> space = path->get_transform();
    positions->EnsureCapacity(2 * count);
    uv0->EnsureCapacity(2 * count);
    Vector3 previousRaw{};
    for (int32_t i = 0; i < count; ++i)
    {
        const WorkingPoint& p = points[static_cast<size_t>(i)];
        const bool last = i == count - 1;
        const Vector2 neighbour = points[static_cast<size_t>(last ? i - 1 : i + 1)].position;
        const Vector3 raw = last ? ComputeSegmentNormal(neighbour, p.position) : ComputeSegmentNormal(p.position, neighbour);
        // Inner points use the normalised sum of both adjoining normals, so the two quads share an
        // edge. The offset stays H at corners: at a right angle the strip's half width, measured
        // across a segment, shrinks to about 0.71 H. The last point reuses the normal of the
        // segment before it.
        const Vector3 joint = i > 0 ? (raw + previousRaw).get_normalized() : raw;
        previousRaw = raw;
        const Vector3 at{p.position.x, p.position.y, 0.0f};
        // Vertices go in pairs, the +normal side at index 2i and the other at 2i + 1, in the
        // path's local space; the quad indices below depend on this order.
        positions->Add(space->InverseTransformPoint(at + joint * H));
        positions->Add(space->InverseTransformPoint(at - joint * H));

        const float di = p.distance;
        if (capped)
        {
            // Channel 1 runs u from 0 to 0.5 over the start cap and from 0.5 to 1 over the end
            // cap: D = 2 and di = 1 give 0.25, M = 10, F = 2 and di = 9 give 0.75. Points between
            // sit at the centre, and where caps overlap the start cap wins.
            if (D > 0.0f && di <= D + kCapSlack)
            {
                const bool boundary = QuarnEngine::Mathf::Approximately(di, D);
                const float u = boundary ? 0.5f : di / D * 0.5f;
                AddUv(uv0, uv1, true, u, 1.0f, 90.0f);
                AddUv(uv0, uv1, true, u, 0.0f, 90.0f);
            }
            else if (F > 0.0f && di >= M - F - kCapSlack)
            {
                const bool boundary = QuarnEngine::Mathf::Approximately(di, M - F);
                const float u = boundary ? 0.5f : (M - di) / F * -0.5f + 1.0f;
                AddUv(uv0, uv1, true, u, 1.0f, 90.0f);
                AddUv(uv0, uv1, true, u, 0.0f, 90.0f);
            }
            else
            {
                AddUv(uv0, uv1, true, 0.5f, 0.5f, 0.0f);
                AddUv(uv0, uv1, true, 0.5f, 0.5f, 0.0f);
            }
        }
        AddUv(uv0, uv1, false, di * uvScale, 1.0f, 0.0f);
        AddUv(uv0, uv1, false, di * uvScale, 0.0f, 0.0f);
    }
    // Walks round the quad's outline, 0, 2, 3, 1 for the first one; plain 0, 1, 2, 3 would cross
    // over itself.
    for (int32_t k = 0; k + 1 < count; ++k)
        for (int32_t index : {2 * k, 2 * k + 2, 2 * k + 3, 2 * k + 1})
            indices->Add(index);
    // The shift is applied in the path's local space, and secondaryOffset takes effect only
    // together with a nonzero primaryOffset.
    if (primaryOffset != 0.0f)
    {
        const bool upright = orientation == StripOrientation::Upright;
        const Vector3 shift = upright ? Vector3{0.0f, secondaryOffset, primaryOffset}
                                      : Vector3{0.0f, primaryOffset, secondaryOffset};
        for (int32_t i = 0; i < positions->Count(); ++i)
            (*positions)[i] = (*positions)[i] + shift;
    }
    // The order matters: indices refer to vertices already set, normals are computed from both,
    // and CalculateTangents reads vertices, UVs and normals back from the mesh. The event comes
    // last, so listeners find the new mesh in place.
    mesh->SetVertices(positions);
    mesh->SetIndices(indices->ToArray(), QuarnEngine::MeshTopology::Quads, 0);
    mesh->SetUVs(0, uv0);
    mesh->SetUVs(1, uv1);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    CalculateTangents(mesh);
    meshFilter->set_sharedMesh(mesh);
    GeometryEvents::RaiseGeometryRebuilt();
}

// Sums, for each vertex, the directions in which u and v grow over its triangles, then makes the u
// direction perpendicular to the normal. With uvScale 0 all triangles are skipped, since u is the
// same everywhere.
void PathStripMesh::CalculateTangents(Ref<QuarnEngine::Mesh> mesh)
{
    Ref<System::Array<int32_t>> triangles = mesh->get_triangles();
    Ref<System::Array<Vector3>> vertices = mesh->get_vertices();
    Ref<System::Array<Vector2>> uv = mesh->get_uv();
    Ref<System::Array<Vector3>> normals = mesh->get_normals();
    const int32_t n = vertices->Length();
    std::vector<Vector3> sSums(static_cast<size_t>(n), Vector3{});
    std::vector<Vector3> tSums(static_cast<size_t>(n), Vector3{});
    Ref<System::Array<QuarnEngine::Vector4>> tangents = System::Array<QuarnEngine::Vector4>::New(n);
    for (int32_t t = 0; t + 2 < triangles->Length(); t += 3)
    {
        const int32_t i1 = (*triangles)[t], i2 = (*triangles)[t + 1], i3 = (*triangles)[t + 2];
        const Vector3 A = (*vertices)[i1], B = (*vertices)[i2], C = (*vertices)[i3];
        const Vector2 a = (*uv)[i1], b = (*uv)[i2], c = (*uv)[i3];
        const float x1 = B.x - A.x, x2 = C.x - A.x, y1 = B.y - A.y, y2 = C.y - A.y, z1 = B.z - A.z, z2 = C.z - A.z;
        const float s1 = b.x - a.x, s2 = c.x - a.x, t1 = b.y - a.y, t2 = c.y - a.y;
        const float determinant = s1 * t2 - s2 * t1;
        // A triangle whose UVs span no area has no texture direction; 1 / 0 would put NaN into the sums.
        if (determinant == 0.0f)
            continue;
        const float r = 1.0f / determinant;
        // Solves the triangle's edges for the position change per unit of u and of v. Edges (2, 0,
        // 0) and (0, 1, 0) with UV steps (1, 0) and (0, 1) give sDir (2, 0, 0) and tDir (0, 1, 0).
        const Vector3 sDir{(t2 * x1 - t1 * x2) * r, (t2 * y1 - t1 * y2) * r, (t2 * z1 - t1 * z2) * r};
        const Vector3 tDir{(s1 * x2 - s2 * x1) * r, (s1 * y2 - s2 * y1) * r, (s1 * z2 - s2 * z1) * r};
        for (int32_t i : {i1, i2, i3})
        {
            sSums[static_cast<size_t>(i)] = sSums[static_cast<size_t>(i)] + sDir;
            tSums[static_cast<size_t>(i)] = tSums[static_cast<size_t>(i)] + tDir;
        }
    }
    for (int32_t i = 0; i < n; ++i)
    {
        Vector3 normal = i < normals->Length() ? (*normals)[i] : Vector3{};
        Vector3 tangent = sSums[static_cast<size_t>(i)];
        Vector3::OrthoNormalize(normal, tangent);
        // The sign records whether the UVs are mirrored: with tangent +x and v growing along +y, a
        // normal of +z gives 1 and a normal of -z gives -1.
        const float w = Vector3::Dot(Vector3::Cross(normal, tangent), tSums[static_cast<size_t>(i)]) < 0.0f ? -1.0f : 1.0f;
        (*tangents)[i] = QuarnEngine::Vector4{tangent.x, tangent.y, tangent.z, w};
    }
    mesh->set_tangents(tangents);
}
} // namespace Brenvik

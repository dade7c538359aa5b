/*
 * Turns a polygon into a filled mesh and passes the same points on for a collider. SetPolygon
 * copies the points and updates a PolylinePath beside it at once; Rebuild later triangulates the
 * copy, refills the mesh and calls the installed hook. Triangulate works on plain vectors and
 * touches no component state.
 */
#include "Game/PhysicsComponents/TerrainShape.h"

#include "Game/LevelData/PolylinePath.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MeshFilter.h"

namespace Brenvik
{
namespace TerrainShapeCpp
{
using Points = System::Collections::Generic::List<Vector2>;

// Twice the signed area of triangle (o, a, b), positive when b lies to the left of the line from o
// to a: o (0,0), a (1,0), b (0,1) gives 1.
float Cross(Vector2 o, Vector2 a, Vector2 b)
{
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

bool Same(Vector2 a, Vector2 b)
{
    return a.x == b.x && a.y == b.y;
}

// p inside triangle (a, b, c) of orientation sign s, its edges included.
bool Inside(Vector2 p, Vector2 a, Vector2 b, Vector2 c, float s)
{
    return s * Cross(a, b, p) >= 0.0f && s * Cross(b, c, p) >= 0.0f && s * Cross(c, a, p) >= 0.0f;
}
} // namespace TerrainShapeCpp
using namespace TerrainShapeCpp;

void TerrainShape::Ctor()
{
    points = ScriptRuntime::New<Points>();
    QuarnEngine::MonoBehaviour::Ctor();
}

void TerrainShape::SetPolygon(Ref<Points> polygon, bool isClosed)
{
    if (!polygon)
        ScriptRuntime::ThrowArgumentNull("polygon");
    // The new list keeps the caller's later edits out. Passing this shape's own points also works,
    // because the parameter still holds the old list.
    points = ScriptRuntime::New<Points>(polygon->Count());
    for (int32_t i = 0; i < polygon->Count(); ++i)
        points->Add((*polygon)[i]);
    closed = isClosed;
    // A strip or a decoration on the shape follows its outline through the path beside it.
    if (Ref<PolylinePath> path = GetComponent<PolylinePath>())
    {
        Ref<System::Collections::Generic::List<PathPoint>> outline =
            ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>(polygon->Count());
        for (int32_t i = 0; i < polygon->Count(); ++i)
        {
            PathPoint point;
            point.Ctor((*polygon)[i].x, (*polygon)[i].y, 0.0f);
            outline->Add(point);
        }
        path->SetPoints(outline, isClosed);
    }
}

std::vector<int32_t> TerrainShape::Triangulate(const std::vector<Vector2>& polygon)
{
    std::vector<int32_t> triangles;
    const int32_t n = static_cast<int32_t>(polygon.size());
    if (n < 3)
        return triangles;
    // The shoelace sum gives twice the signed area: for the unit square (0,0), (1,0), (1,1), (0,1)
    // the terms are 0 + 1 + 1 + 0 = 2. Only its sign and a zero result matter below.
    float area = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        const Vector2 a = polygon[i];
        const Vector2 b = polygon[(i + 1) % n];
        area += a.x * b.y - b.x * a.y;
    }
    if (area == 0.0f)
        return triangles;
    // Multiplying by s makes a convex corner positive in both orientations, so the loop needs one
    // set of tests.
    const float s = area > 0.0f ? 1.0f : -1.0f;
    // The ring holds indices into polygon, so the triangles still name the original points after
    // corners are removed.
    std::vector<int32_t> ring(static_cast<size_t>(n));
    for (int32_t i = 0; i < n; ++i)
        ring[static_cast<size_t>(i)] = i;
    triangles.reserve(static_cast<size_t>(3 * (n - 2)));
    // Each pass removes one vertex, so the loop ends; a ring with no ear left (a self-touching outline)
    // gives up its first convex or flat corner so that no point is left uncovered by a stall.
    while (ring.size() > 2)
    {
        const size_t m = ring.size();
        // The value m, one past the last ring position, means "none found" for both chosen and
        // fallback.
        size_t chosen = m;
        bool emits = false;
        size_t fallback = m;
        for (size_t k = 0; k < m && chosen == m; ++k)
        {
            const Vector2 a = polygon[ring[(k + m - 1) % m]];
            const Vector2 b = polygon[ring[k]];
            const Vector2 c = polygon[ring[(k + 1) % m]];
            const float turn = s * Cross(a, b, c);
            // A repeated neighbouring point also gives a zero turn, so duplicates are dropped here
            // without a triangle.
            if (turn == 0.0f)
            {
                chosen = k; // a flat corner adds no area
                break;
            }
            // A reflex corner cannot be an ear; its triangle would lie outside the polygon.
            if (turn < 0.0f)
                continue;
            if (fallback == m)
                fallback = k;
            bool clear = true;
            for (size_t j = 0; j < m && clear; ++j)
            {
                const Vector2 p = polygon[ring[j]];
                // Points at the same position as a corner are skipped too: Inside counts the
                // edges, so a duplicate would otherwise block a valid ear.
                if (j == k || j == (k + m - 1) % m || j == (k + 1) % m || Same(p, a) || Same(p, b) || Same(p, c))
                    continue;
                clear = !Inside(p, a, b, c, s);
            }
            if (clear)
            {
                chosen = k;
                emits = true;
            }
        }
        if (chosen == m)
        {
            chosen = fallback == m ? 0 : fallback;
            emits = fallback != m;
        }
        if (emits)
        {
            // Previous, corner, next keeps the ring's own orientation. For the L (0,0), (9,0),
            // (9,6), (6,6), (6,9), (0,9), corner 0 is clear at once and the first triangle is 5,
            // 0, 1.
            triangles.push_back(ring[(chosen + m - 1) % m]);
            triangles.push_back(ring[chosen]);
            triangles.push_back(ring[(chosen + 1) % m]);
        }
        ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(chosen));
    }
    return triangles;
}

void TerrainShape::Rebuild()
{
    std::vector<Vector2> polygon;
    polygon.reserve(static_cast<size_t>(points->Count()));
    for (int32_t i = 0; i < points->Count(); ++i)
        polygon.push_back((*points)[i]);
    // The closed flag has no part in this: the fill always joins the last point to the first.
    const std::vector<int32_t> triangles = Triangulate(polygon);

    if (!mesh)
        mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    // One vertex per point, even for points no triangle uses, so the indices from Triangulate fit
    // unchanged.
    Ref<System::Array<QuarnEngine::Vector3>> vertices =
        System::Array<QuarnEngine::Vector3>::New(static_cast<int32_t>(polygon.size()));
    for (size_t i = 0; i < polygon.size(); ++i)
        (*vertices)[static_cast<int32_t>(i)] = QuarnEngine::Vector3{polygon[i].x, polygon[i].y, 0.0f};
    Ref<System::Array<int32_t>> indices = System::Array<int32_t>::New(static_cast<int32_t>(triangles.size()));
    for (size_t i = 0; i < triangles.size(); ++i)
        (*indices)[static_cast<int32_t>(i)] = triangles[i];
    // Indices first: a shorter vertex list would leave the old indices pointing past it.
    mesh->SetTriangles(System::Array<int32_t>::New(0), 0);
    mesh->set_vertices(vertices);
    mesh->SetTriangles(indices, 0);
    if (Ref<QuarnEngine::MeshFilter> filter = get_gameObject()->GetComponent<QuarnEngine::MeshFilter>())
        filter->set_sharedMesh(mesh);

    // The hook receives this shape's own list, so a hook that keeps or extends the points must
    // copy them first.
    if (polygon.size() >= 3 && s_Hooks != nullptr && s_Hooks->applyCollider != nullptr)
        s_Hooks->applyCollider(*this, points, closed);
}
} // namespace Brenvik

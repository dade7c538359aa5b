/*
 * Stores an open polyline and turns it into physics shapes. Points set by script, by a polygon or
 * from the renderer's bounds go through StorePoints, which replaces non-finite ones and rebuilds;
 * loaded points are repaired by CheckConsistency instead. BuildShapes maps the stored points and
 * makes the edge chains from those that survive.
 */
#include "Modules/Physics2D/Public/EdgeCollider2D.h"

#include "Modules/Physics2D/ColliderOutlines2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <cmath>

QUARN_IMPLEMENT_OBJECT(EdgeCollider2D, 68, "", TypeFlags::None)

namespace EdgeCollider2DCpp
{
constexpr const char* kSourceFile = "Modules/Physics2D/Public/EdgeCollider2D";

bool Finite(const Vector2f& point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

float RepairedRadius(float radius)
{
    // The finite test has to come first: NaN compares false with both limits and would be returned
    // unchanged. Infinity also gives 0 here, not the maximum.
    if (!std::isfinite(radius) || radius < 0.0f)
        return 0.0f;
    return radius > EdgeCollider2D::kMaximumEdgeRadius ? EdgeCollider2D::kMaximumEdgeRadius : radius;
}
} // namespace EdgeCollider2DCpp

EdgeCollider2D::EdgeCollider2D(MemLabelId label, ObjectCreationMode mode) : Collider2D(label, mode)
{
    SetDefaultPoints();
}

template <class TransferFunction> void EdgeCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_EdgeRadius, "m_EdgeRadius");
        transfer.Transfer(m_Points, "m_Points");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(EdgeCollider2D)

void EdgeCollider2D::SetDefaultPoints()
{
    m_Points.clear();
    m_Points.emplace_back(-0.5f, 0.0f);
    m_Points.emplace_back(0.5f, 0.0f);
}

void EdgeCollider2D::Reset()
{
    Super::Reset();
    m_EdgeRadius = 0.0f;
    SetDefaultPoints();
}

void EdgeCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_EdgeRadius = EdgeCollider2DCpp::RepairedRadius(m_EdgeRadius);
    // Repairs in place without a rebuild and does not look at the number of points. Fewer than 2
    // can therefore be stored, which BuildShapes refuses.
    for (Vector2f& point : m_Points)
        if (!EdgeCollider2DCpp::Finite(point))
            point = Vector2f(0.0f, 0.0f);
}

void EdgeCollider2D::ResetFromSurroundings()
{
    Super::ResetFromSurroundings();
    AABB bounds;
    if (GetGameObjectPtr() == nullptr || !GetRendererLocalBounds(GetGameObject(), bounds))
        return;
    const Vector3f& c = bounds.m_Center;
    const Vector3f& e = bounds.m_Extent;
    if (e.x < ColliderOutlines2D::kEdgeWeldDistanceSquared)
    {
        SetDefaultPoints();
        return;
    }
    // A centre of (1, 2) with an x extent of 3 gives the line (-2, 2) to (4, 2).
    const Vector2f line[2] = {Vector2f(c.x - e.x, c.y), Vector2f(c.x + e.x, c.y)};
    StorePoints(line, 2);
}

bool EdgeCollider2D::BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive() || m_Points.size() < 2)
        return false;
    dynamic_array<Vector2f> kept(kMemTempAlloc);
    ColliderOutlines2D::MapEdgePoints(m_Points.data(), m_Points.size(), shapeTransform, GetOffset(), kept);
    // Mapping can drop points, so the count is tested again: 2 stored points with 1 dropped leave
    // no segment to build.
    return kept.size() >= 2 && ColliderOutlines2D::BuildEdgeChains(kept, shapes);
}

void EdgeCollider2D::SetFromPolygon(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0 || polygon.GetPath(0).size() < 2)
        return;
    // Paths after the first are ignored. Going straight to StorePoints skips the warnings of
    // SetPoints, so bad points are replaced silently.
    StorePoints(polygon.GetPath(0).data(), polygon.GetPath(0).size());
}

bool EdgeCollider2D::StorePoints(const Vector2f* points, size_t count)
{
    bool repaired = false;
    // The points are copied before the repair, so the caller's array is left as it was.
    m_Points.assign(points, points + count);
    for (Vector2f& point : m_Points)
        if (!EdgeCollider2DCpp::Finite(point))
        {
            point = Vector2f(0.0f, 0.0f);
            repaired = true;
        }
    RecreateShapes(nullptr);
    return repaired;
}

bool EdgeCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count < 2)
        return false;
    const bool repaired = StorePoints(points, count);
    // Taken after the rebuild in StorePoints. A collider that is inactive, disabled or not added
    // to its manager has no shapes whatever its points are, so a lack of shapes is only blamed on
    // the points when all of these hold.
    const bool couldBuild = GetGameObjectPtr() != nullptr && IsActive() && GetEnabled() && IsAddedToManager();
    if (repaired)
        LogWithMode(kModeWarning, "EdgeCollider2D: points that are not finite numbers were set to (0, 0).",
                    EdgeCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    else if (couldBuild && !HasShapes())
        LogWithMode(kModeWarning, "EdgeCollider2D: the points build no edge; the collider collides with nothing.",
                    EdgeCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    // True means the points were taken, even if a warning was logged.
    return true;
}

void EdgeCollider2D::SetEdgeRadius(float radius)
{
    m_EdgeRadius = EdgeCollider2DCpp::RepairedRadius(radius);
    RecreateShapes(nullptr);
}

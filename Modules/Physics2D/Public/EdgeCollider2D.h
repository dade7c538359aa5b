#pragma once
// EdgeCollider2D (class ID 68): the 2D collider whose outline is an open polyline with a thickness,
// for ground lines and walls. Box2D 2.4's chains collide from one side only, so the polyline becomes
// two chains of opposite winding (its fixtures 0 and 1), each child of either mapping back to one
// segment (ColliderOutlines2D::SegmentOfChainChild). Their radius is "m_EdgeRadius" plus the settings'
// skin. Points whose mapping is not finite or lies beyond 1000000 units are dropped, and the rest must
// make a chain Box2D takes. Main thread.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Runtime/Utilities/dynamic_array.h"

class EdgeCollider2D final : public Collider2D
{
    QUARN_DECLARE_OBJECT(EdgeCollider2D, Collider2D)
    // Collider2D's part, "m_EdgeRadius", then "m_Points" (a "vector" of "Vector2f").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr float kMaximumEdgeRadius = 1000000.0f;

    EdgeCollider2D(MemLabelId label, ObjectCreationMode mode);

    // Radius 0, the segment (-0.5, 0) to (0.5, 0).
    void Reset() override;
    // The base repairs; the radius into [0, 1000000] (not finite: 0); non-finite points become (0, 0).
    void CheckConsistency() override;
    // A line across the renderer's bounds at their centre's height, when the game object has one.
    void ResetFromSurroundings() override;

    CompositeMode2D GetCompositeMode() const override { return CompositeMode2D::None; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform) override;
    float GetExtraShapeRadius() const override { return m_EdgeRadius; }
    // SetPoints with the first path's points; nothing for an outline without paths.
    void SetFromPolygon(const Polygon2D& polygon) override;

    // Script-facing: false and nothing for fewer than 2 points; otherwise the points (non-finite ones
    // as (0, 0)) and a rebuild, warning when they build no shape or had points that are not finite.
    bool SetPoints(const Vector2f* points, size_t count);
    const dynamic_array<Vector2f>& GetPoints() const { return m_Points; }
    float GetEdgeRadius() const { return m_EdgeRadius; }
    // Repaired as loading repairs it, then a rebuild.
    void SetEdgeRadius(float radius);

protected:
    ~EdgeCollider2D() override = default;

private:
    void SetDefaultPoints();
    // Stores and rebuilds; true when a point was not finite.
    bool StorePoints(const Vector2f* points, size_t count);

    float m_EdgeRadius = 0.0f;
    dynamic_array<Vector2f> m_Points{kMemPhysics2D};
};

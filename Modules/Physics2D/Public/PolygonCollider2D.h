#pragma once
// PolygonCollider2D (class ID 60): the 2D collider whose outline is a set of closed paths (holes and self-touching
// outlines allowed, odd winding decides what is inside), cut into convex Box2D polygons of at most 8 vertices. With
// automatic tiling active (ColliderTilingExtension) it builds from the outline generated for the tiled sprite, merged
// by Clipper, while "m_Points" keeps the author's.
//
// Added at run time, it takes the sprite renderer's physics outline, else a pentagon around the renderer's bounds (or
// of radius 1 around the origin). Script-facing setters warn (with the instance ID) when the outline builds no shape or
// had points that are not finite; loaded data stays silent. Main thread.
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/ColliderTilingExtension.h"
#include "Runtime/Geometry/Polygon2D.h"

class PolygonCollider2D final : public Collider2D, public ColliderTilingExtension
{
    QUARN_DECLARE_OBJECT(PolygonCollider2D, Collider2D)
    // Collider2D's part, "m_SpriteTilingProperty", "m_AutoTiling", then "m_Points" ("Polygon2D").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int kDefaultSides = 5;

    PolygonCollider2D(MemLabelId label, ObjectCreationMode mode);
    // The handler of "OnSpriteTilingPropertyChange".
    static void InitializeClass();

    void Reset() override;
    // The base repairs, then non-finite points become (0, 0).
    void CheckConsistency() override;
    // The default shape of a collider added at run time.
    void ResetFromSurroundings() override;

    CompositeMode2D GetCompositeMode() const override { return CompositeMode2D::Paths; }
    bool BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform) override;
    // Every piece is checked before it becomes a shape (BuildPolygonPieces).
    ShapeCheck2D GetShapeCheck() const override { return ShapeCheck2D::ByBuilder; }
    // Path 0 takes the given outline's first path; nothing for an outline without paths.
    void SetFromPolygon(const Polygon2D& polygon) override;
    void OnTilingPropertyChanged() override { RecreateShapes(nullptr); }

    // --- script-facing ---
    // False and nothing for no points; otherwise one path of them.
    bool SetPoints(const Vector2f* points, size_t count);
    void SetPathCount(int count);
    // Nothing for no points; an index outside the paths logs the outline's error and rebuilds the
    // unchanged outline.
    void SetPath(int index, const Vector2f* points, size_t count);

    const Polygon2D& GetPoints() const { return m_Points; }
    // The paths as loaded data would set them: no rebuild, no warning.
    Polygon2D& EditPointsSilently() { return m_Points; }

protected:
    ~PolygonCollider2D() override = default;

private:
    // Sanitises, rebuilds and reports (a script call) what came of it.
    void RebuildAfterScriptChange();
    // The outline this build uses: the author's, or the merged tiled one; false when nothing is left.
    bool OutlineForBuild(Polygon2D& tiled, const Polygon2D*& outline);

    Polygon2D m_Points;
    bool m_WarnedNoTilingGenerator = false;
};

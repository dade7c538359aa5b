/*
 * Turns a set of closed paths into convex Box2D shapes and rebuilds them when the paths change. A
 * build runs from BuildShapes through OutlineForBuild, which picks the stored paths or a merged
 * tiled outline, to BuildPolygonPieces. The script-facing setters change m_Points first and then
 * share RebuildAfterScriptChange, which repairs, rebuilds and warns. A tiled outline lives in
 * temporaries for one build, so it does not replace m_Points.
 */
#include "Modules/Physics2D/Public/PolygonCollider2D.h"

#include "Modules/Physics2D/ColliderOutlines2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/RendererBounds.h"
#include "Runtime/BaseClasses/SpriteRendererSource.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(PolygonCollider2D, 60, "", TypeFlags::None)

namespace PolygonCollider2DCpp
{
constexpr const char* kSourceFile = "Modules/Physics2D/Public/PolygonCollider2D";
} // namespace PolygonCollider2DCpp

PolygonCollider2D::PolygonCollider2D(MemLabelId label, ObjectCreationMode mode)
    : Collider2D(label, mode), m_Points(kMemPhysics2D)
{
}

void PolygonCollider2D::InitializeClass()
{
    RegisterTilingMessage<PolygonCollider2D>();
}

template <class TransferFunction> void PolygonCollider2D::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapping())
    {
        TransferTiling(transfer);
        transfer.Transfer(m_Points, "m_Points");
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(PolygonCollider2D)

void PolygonCollider2D::Reset()
{
    Super::Reset();
    ResetTiling();
    m_Points.Clear();
}

void PolygonCollider2D::CheckConsistency()
{
    Super::CheckConsistency();
    m_Points.ZeroNonFiniteCoordinates();
}

void PolygonCollider2D::ResetFromSurroundings()
{
    Super::ResetFromSurroundings();
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Polygon2D outline(kMemPhysics2D);
    // An outline without paths counts as no outline, so the collider falls through to the pentagon
    // instead of starting empty.
    if (GetSpriteRendererOutline(*gameObject, outline) && outline.GetPathCount() > 0)
    {
        m_Points = outline;
        RefreshTilingFromRenderer(gameObject);
        return;
    }
    Vector2f centre(0.0f, 0.0f);
    float radius = 1.0f;
    AABB bounds;
    if (GetRendererLocalBounds(*gameObject, bounds))
    {
        centre = Vector2f(bounds.m_Center.x, bounds.m_Center.y);
        // The larger half-size serves both axes: extents (2, 0.5) give a radius of 2.
        radius = std::max(bounds.m_Extent.x, bounds.m_Extent.y);
        // The negated test also catches a NaN radius, which a plain "radius <= 0" would let
        // through.
        if (!(radius > 0.0f))
            radius = 1.0f;
    }
    m_Points.SetRegularPolygon(kDefaultSides, Vector2f(radius, radius), centre);
    RefreshTilingFromRenderer(gameObject);
}

bool PolygonCollider2D::OutlineForBuild(Polygon2D& tiled, const Polygon2D*& outline)
{
    using namespace ColliderOutlines2D;
    // The caller gets a pointer to m_Points itself, not a copy, unless the merge at the end
    // succeeds.
    outline = &m_Points;
    if (!IsAutoTilingActive())
        return true;
    if (!HasTiledOutlineGenerator())
    {
        if (!m_WarnedNoTilingGenerator)
            LogWithMode(kModeWarning,
                        "PolygonCollider2D: automatic tiling is on but no tiled outline can be generated here; the "
                        "collider uses its own outline.",
                        PolygonCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
        // Nothing in this class clears the flag again, so the warning comes once per collider
        // however often it rebuilds.
        m_WarnedNoTilingGenerator = true;
        return true;
    }
    Polygon2D generated(kMemTempAlloc);
    if (!GenerateTiledOutline(GetSpriteTilingProperty(), kTilingShapeModeCollider, m_Points, kTilingShapeTolerance,
                              generated))
        return false;
    const OutlineUnionResult merged = MergeOutline(generated, tiled);
    // A failed merge is logged here; any other result short of kMerged ends the build without a
    // message.
    if (merged == OutlineUnionResult::kFailed)
        LogWithMode(kModeError,
                    "PolygonCollider2D: the tiled outline could not be merged (its points are out of range); the "
                    "collider has no shapes.",
                    PolygonCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    if (merged != OutlineUnionResult::kMerged)
        return false;
    // This points into the caller's polygon, which therefore has to outlive the use of the
    // pointer.
    outline = &tiled;
    return true;
}

bool PolygonCollider2D::BuildShapes(ShapeList& shapes, const Matrix4x4f& shapeTransform)
{
    if (GetGameObjectPtr() == nullptr || !GetGameObject().IsActive())
        return false;
    // Path 0 decides whether anything is built: with two points or fewer it encloses no area, and
    // later paths are not considered. The stored outline is tested, so this also stops a tiled
    // build.
    if (m_Points.GetPathCount() == 0 || m_Points.GetPath(0).size() <= 2)
        return false;
    Polygon2D tiled(kMemTempAlloc);
    const Polygon2D* outline = nullptr;
    if (!OutlineForBuild(tiled, outline))
        return false;
    return ColliderOutlines2D::BuildPolygonPieces(*outline, shapeTransform, GetOffset(), shapes);
}

void PolygonCollider2D::SetFromPolygon(const Polygon2D& polygon)
{
    if (polygon.GetPathCount() == 0)
        return;
    const Polygon2D::Path& first = polygon.GetPath(0);
    // Paths 1 and up of m_Points stay as they were.
    m_Points.SetPath(0, first.data(), first.size());
    m_Points.ZeroNonFiniteCoordinates();
    RecreateShapes(nullptr);
}

void PolygonCollider2D::RebuildAfterScriptChange()
{
    // The repair runs before the rebuild so that no NaN reaches the shape builder.
    const bool repaired = m_Points.ZeroNonFiniteCoordinates();
    RecreateShapes(nullptr);
    // A collider that is inactive, disabled or not yet added has no shapes for ordinary reasons,
    // so the "builds no shape" warning is held back for it.
    const bool couldBuild = GetGameObjectPtr() != nullptr && IsActive() && GetEnabled() && IsAddedToManager();
    if (repaired)
        LogWithMode(kModeWarning,
                    "PolygonCollider2D: points that are not finite numbers were set to (0, 0).",
                    PolygonCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
    else if (couldBuild && !HasShapes())
        LogWithMode(kModeWarning, "PolygonCollider2D: the outline builds no shape; the collider collides with nothing.",
                    PolygonCollider2DCpp::kSourceFile, __LINE__, GetInstanceID());
}

bool PolygonCollider2D::SetPoints(const Vector2f* points, size_t count)
{
    if (points == nullptr || count == 0)
        return false;
    m_Points.SetPoints(points, count);
    RebuildAfterScriptChange();
    return true;
}

void PolygonCollider2D::SetPathCount(int count)
{
    // A negative count becomes 0 before the cast, since -1 as a size_t would ask for an enormous
    // number of paths.
    m_Points.SetPathCount(count > 0 ? static_cast<size_t>(count) : 0);
    RebuildAfterScriptChange();
}

void PolygonCollider2D::SetPath(int index, const Vector2f* points, size_t count)
{
    if (points == nullptr || count == 0)
        return;
    m_Points.SetPath(index, points, count);
    RebuildAfterScriptChange();
}

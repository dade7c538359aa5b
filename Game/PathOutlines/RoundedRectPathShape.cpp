/*
 * Turns the local scale and the corner radius into a list of outline points. get_Points places the
 * ends of the straight edges, lets AddArc fill the corners between them, then reverses, rotates
 * and thins the list; ToPathPoint converts each point on the way in. ApplySettings and
 * ConstrainScale keep cornerRadius at no more than half the shorter side, which get_Points needs
 * for its arc centres to stay in order.
 */
#include "Game/PathOutlines/RoundedRectPathShape.h"

#include "Libraries/StandardScripts/Utilities/MathUtility.h"
#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using PointList = System::Collections::Generic::List<PathPoint>;

namespace RoundedRectPathShapeCpp
{
// 7.5 degrees: eleven steps end at 82.5, one short of the quarter turn, whose end get_Points adds
// itself.
constexpr float kArcStep = std::numbers::pi_v<float> / 24.0f;
constexpr float kHalfPi = std::numbers::pi_v<float> * 0.5f;

// Mathf.Sign: 0 counts as positive.
float SignOf(float v)
{
    return v >= 0.0f ? 1.0f : -1.0f;
}
} // namespace RoundedRectPathShapeCpp

using namespace RoundedRectPathShapeCpp;

void RoundedRectPathShape::Ctor()
{
    maxRadius = 0.25f;
    cornerRadius = 0.25f;
    ShapePointSource::Ctor();
}

void RoundedRectPathShape::Start()
{
    // Points already stored in the path are kept.
    if (!path || path->points->Count() == 0)
        ApplyToShape();
}

PathPoint RoundedRectPathShape::ToPathPoint(float x, float y)
{
    // The world scale must not be 0 in x or y. Its sign cancels when the path applies the
    // transform again.
    const Vector3 lossy = get_transform()->get_lossyScale();
    PathPoint point;
    point.Ctor(x / lossy.x, y / lossy.y, 0.0f);
    return point;
}

void RoundedRectPathShape::AddArc(Ref<PointList> list, Vector2 centre, float startAngle)
{
    for (int32_t k = 1; k <= kArcPoints; ++k)
    {
        const float angle = startAngle + static_cast<float>(k) * kArcStep;
        list->Add(ToPathPoint(centre.x + std::cos(angle) * cornerRadius, centre.y + std::sin(angle) * cornerRadius));
    }
}

Ref<PointList> RoundedRectPathShape::get_Points()
{
    const Vector3 s = get_transform()->get_localScale();
    const float r = cornerRadius;
    // A scale of 4 by 2 with radius 0.5 gives hx = 1.5 and hy = 0.5; the arc centres are the
    // corners of that inner 3 by 1 rectangle.
    const float hx = std::fabs(s.x) * 0.5f - r;
    const float hy = std::fabs(s.y) * 0.5f - r;
    const Vector2 bl{-hx, -hy}, br{hx, -hy}, tr{hx, hy}, tl{-hx, hy};
    Ref<PointList> list = ScriptRuntime::New<PointList>();
    list->Add(ToPathPoint(bl.x, bl.y - r));
    list->Add(ToPathPoint(br.x, br.y - r));
    AddArc(list, br, -kHalfPi);
    list->Add(ToPathPoint(br.x + r, br.y));
    list->Add(ToPathPoint(tr.x + r, tr.y));
    AddArc(list, tr, 0.0f);
    list->Add(ToPathPoint(tr.x, tr.y + r));
    list->Add(ToPathPoint(tl.x, tl.y + r));
    AddArc(list, tl, kHalfPi);
    list->Add(ToPathPoint(tl.x - r, tl.y));
    list->Add(ToPathPoint(bl.x - r, bl.y));
    AddArc(list, bl, 2.0f * kHalfPi);
    // Clockwise, starting again at the left end of the bottom edge.
    for (int32_t i = 0, j = list->Count() - 1; i < j; ++i, --j)
    {
        const PathPoint swapped = (*list)[i];
        (*list)[i] = (*list)[j];
        (*list)[j] = swapped;
    }
    // The list was begun with the bottom edge's left end, which the reversal put last; moving it
    // to the front restores the starting point.
    const PathPoint last = (*list)[list->Count() - 1];
    list->RemoveAt(list->Count() - 1);
    list->Insert(0, last);
    RemoveDuplicates(list);
    return list;
}

void RoundedRectPathShape::RemoveDuplicates(Ref<PointList> list)
{
    // Running backwards keeps the unvisited indices valid after a removal. The first and last
    // points are not compared with each other.
    for (int32_t k = list->Count() - 2; k >= 0; --k)
    {
        const PathPoint a = (*list)[k];
        const PathPoint b = (*list)[k + 1];
        if (Ostrevan::VectorExtensions::Approximately(Vector2{a.x, a.y}, Vector2{b.x, b.y}))
            list->RemoveAt(k);
    }
}

void RoundedRectPathShape::ApplySettings()
{
    if (maxRadius < 0.0f)
        maxRadius = kGrid;
    maxRadius = Ostrevan::MathUtility::RoundToStep(maxRadius, kGrid);
    cornerRadius = Ostrevan::MathUtility::RoundToStep(cornerRadius, kGrid);
    Ref<QuarnEngine::Transform> own = get_transform();
    Vector3 s = own->get_localScale();
    if (isCircle)
    {
        maxRadius = cornerRadius = std::max(maxRadius, kGrid);
        own->set_localScale(Vector3{2.0f * maxRadius * SignOf(s.x), 2.0f * maxRadius * SignOf(s.y), s.z});
        return;
    }
    const float m = std::min(std::fabs(s.x), std::fabs(s.y));
    maxRadius = std::max(maxRadius, kGrid);
    // The half side is not snapped: a side of 0.4 gives 0.2, below the grid step.
    cornerRadius = std::min(maxRadius, m * 0.5f);
}

// Returns the fitted scale without setting it on the transform, but does write the radii.
Vector3 RoundedRectPathShape::ConstrainScale(bool xDrives, Vector3 scale)
{
    float x = std::fabs(scale.x) < kSmallestSide ? kSmallestSide * SignOf(scale.x) : scale.x;
    float y = std::fabs(scale.y) < kSmallestSide ? kSmallestSide * SignOf(scale.y) : scale.y;
    if (isCircle)
    {
        // The driving side is copied after the minimum was applied: (-3, -0.2) driven by x becomes
        // (-3, -3), driven by y (-0.5, -0.5).
        if (xDrives)
            y = std::fabs(x) * SignOf(y);
        else
            x = std::fabs(y) * SignOf(x);
        maxRadius = cornerRadius = std::fabs(x) * 0.5f;
    }
    else
        cornerRadius = std::max(kGrid, std::min(maxRadius, 0.5f * std::min(std::fabs(x), std::fabs(y))));
    return Vector3{x, y, scale.z};
}
} // namespace Brenvik

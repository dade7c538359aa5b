/*
 * Initialize records where the object sits relative to both ends, and UpdateStretch replays that
 * layout for each drag. A drag step first separates coincident ends, then limits the length, snaps
 * the dragged end if the limit changed it, and last places, turns and scales the object. The final
 * end positions are kept in lastA and lastB as the fallback for the next step.
 */
#include "Game/SceneComponents/StretchConnector.h"

#include "Game/SceneComponents/StretchDrag.h"
#include "Libraries/StandardScripts/Utilities/MathUtility.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace StretchConnectorCpp
{
// Degrees per radian, because atan2 gives radians.
constexpr float kDegrees = 57.29578f;

Vector2 XY(Vector3 v)
{
    return Vector2{v.x, v.y};
}

// d / |d|; the zero vector stays zero.
Vector3 Unit(Vector3 d)
{
    const float l = d.get_magnitude();
    return l > 0.0f ? d * (1.0f / l) : Vector3{0.0f, 0.0f, 0.0f};
}
} // namespace StretchConnectorCpp
using namespace StretchConnectorCpp;

void StretchConnector::Initialize()
{
    // UpdateStretch calls this too, so the offsets are measured once. Measuring again after a
    // stretch would take the stretched layout as the resting one.
    if (initialized)
        return;
    initialized = true;
    const Vector3 a = endA->get_transform()->get_position();
    const Vector3 b = endB->get_transform()->get_position();
    lastA = a;
    lastB = b;
    const Vector2 d = XY(b - a);
    initialLength = (b - a).get_magnitude();
    Vector2 u{1.0f, 0.0f};
    // initialLength is a divisor in UpdateStretch, so ends that nearly coincide must not leave it
    // near zero.
    if (initialLength < kCoincident)
        initialLength = 1.0f;
    else
        u = d.get_normalized();
    // n is u turned a quarter turn counterclockwise. With A at (0, 0), B at (4, 0) and the object
    // at (1, 2), the offsets are (1, 2) from A and (-3, 2) from B.
    const Vector2 n{-u.y, u.x};
    const Vector2 own = XY(get_transform()->get_position());
    const Vector2 fromA = own - XY(a);
    const Vector2 fromB = own - XY(b);
    offsetFromA = Vector2{Vector2::Dot(fromA, u), Vector2::Dot(fromA, n)};
    offsetFromB = Vector2{Vector2::Dot(fromB, u), Vector2::Dot(fromB, n)};
}

void StretchConnector::SetXY(Ref<QuarnEngine::Transform> transform, float x, float y)
{
    const Vector3 p = transform->get_position();
    transform->set_position(Vector3{x, y, p.z});
}

bool StretchConnector::IsDraggingA(const Ref<StretchDrag>& drag)
{
    // Compares identity, so a drag of any other transform is treated as a drag of B.
    return drag->dragged.Get() == endA->get_transform().Get();
}

Vector3 StretchConnector::SnapEnd(Ref<StretchDrag> drag, Vector3 fixedEnd, Vector3 target)
{
    const float g = drag->GridSize();
    using Ostrevan::MathUtility;
    const float lowX = MathUtility::FloorToStep(target.x, g), highX = MathUtility::CeilToStep(target.x, g);
    const float lowY = MathUtility::FloorToStep(target.y, g), highY = MathUtility::CeilToStep(target.y, g);
    const Vector2 corners[] = {{lowX, lowY}, {highX, lowY}, {lowX, highY}, {highX, highY}};
    const Vector2 f = XY(fixedEnd);
    const Vector2 wanted = f - XY(target);
    // No corner within the limits: the dragged end stays where it was last.
    Vector2 best = XY(IsDraggingA(drag) ? lastA : lastB);
    float bestAngle = std::numeric_limits<float>::infinity();
    for (const Vector2& c : corners)
    {
        const float s = Vector2::Distance(c, f);
        // A limit of 0 or less skips its test. With maxLength 5 a corner at 5.004 passes and one
        // at 5.01 does not.
        if ((maxLength > 0.0f && s > maxLength + kLengthSlack) || (minLength > 0.0f && s < minLength - kLengthSlack))
            continue;
        const float angle = Vector2::Angle(f - c, wanted);
        // The strict comparison lets the earlier corner win a tie.
        if (angle < bestAngle)
        {
            bestAngle = angle;
            best = c;
        }
    }
    return Vector3{best.x, best.y, fixedEnd.z};
}

bool StretchConnector::UpdateStretch(Ref<StretchDrag> drag)
{
    Initialize();
    Ref<QuarnEngine::Transform> aEnd = endA->get_transform();
    Ref<QuarnEngine::Transform> bEnd = endB->get_transform();
    const bool draggingA = IsDraggingA(drag);
    Vector3 a = aEnd->get_position();
    Vector3 b = bEnd->get_position();
    Vector3 d = b - a;
    float l = d.get_magnitude();
    // Coincident ends give no direction, so the dragged end goes back before d and l are measured
    // again. This alone does not make the result false.
    if (l <= kCoincident)
    {
        if (draggingA)
        {
            SetXY(aEnd, lastA.x, lastA.y);
            a = aEnd->get_position();
        }
        else
        {
            SetXY(bEnd, lastB.x, lastB.y);
            b = bEnd->get_position();
        }
        d = b - a;
        l = d.get_magnitude();
    }
    float t = l;
    if (maxLength > 0.0f)
        t = std::min(maxLength, t);
    // Applied after the maximum, so minLength wins if the two limits contradict each other.
    if (minLength > 0.0f)
        t = std::max(minLength, t);
    Vector3 u = Unit(d);
    // The exact comparison works because t is a copy of l unless a limit replaced it.
    const bool clamped = l != t;
    if (clamped)
    {
        if (draggingA)
        {
            a = SnapEnd(drag, b, b - u * t);
            SetXY(aEnd, a.x, a.y);
        }
        else
        {
            // With A at (0, 0), B dragged to (6, 3) and maxLength 5, the target is about (4.47,
            // 2.24). Corners (5, 2) and (5, 3) are too long, and (4, 2) beats (4, 3) because it
            // lies in line.
            b = SnapEnd(drag, a, a + u * t);
            SetXY(bEnd, b.x, b.y);
        }
        d = b - a;
        t = d.get_magnitude();
        u = Unit(d);
    }
    const Vector3 n{-u.y, u.x, 0.0f};
    const float k = t / initialLength;
    const Vector3 own = clamped && draggingA ? b + u * (k * offsetFromB.x) + n * offsetFromB.y
                                             : a + u * (k * offsetFromA.x) + n * offsetFromA.y;
    Ref<QuarnEngine::Transform> transform = get_transform();
    SetXY(transform, own.x, own.y);
    transform->set_rotation(QuarnEngine::Quaternion::Euler(0.0f, 0.0f, std::atan2(d.y, d.x) * kDegrees));
    const Vector3 scale = transform->get_localScale();
    transform->set_localScale(Vector3{t * lengthScale, scale.y, scale.z});
    lastA = a;
    lastB = b;
    return !clamped;
}
} // namespace Brenvik

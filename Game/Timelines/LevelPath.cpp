/*
 * Turns a distance along a polyline into a point or a heading. SetPoints caches the total length,
 * which both queries clamp against.
 */
#include "Game/Timelines/LevelPath.h"

#include <algorithm>
#include <cmath>

namespace Brenvik
{
void LevelPath::SetPoints(Ref<System::Collections::Generic::List<Vector2>> value)
{
    // The list is shared, not copied: editing it later leaves length stale until SetPoints runs
    // again.
    points = value;
    length = 0.0f;
    if (points)
        for (int32_t i = 1; i < points->Count(); ++i)
            length += Vector2::Distance((*points)[i - 1], (*points)[i]);
    if (Changed)
        Changed->Invoke();
}

Vector2 LevelPath::PointAt(float distance)
{
    if (!points || points->Count() == 0)
        return Vector2{0.0f, 0.0f};
    float left = std::clamp(distance, 0.0f, length);
    for (int32_t i = 1; i < points->Count(); ++i)
    {
        const Vector2 from = (*points)[i - 1];
        const Vector2 to = (*points)[i];
        const float segment = Vector2::Distance(from, to);
        // Zero-length segments are skipped, avoiding 0/0. Along (0,0), (3,0), (3,4), distance 5
        // leaves 2 of the second segment's 4, so t is 0.5 and the point (3,2).
        if (left <= segment && segment > 0.0f)
        {
            const float t = left / segment;
            return Vector2{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        }
        left -= segment;
    }
    return (*points)[points->Count() - 1];
}

Vector2 LevelPath::DirectionAt(float distance, float sampleStep)
{
    const float from = std::clamp(distance, 0.0f, length);
    const float step = std::abs(sampleStep);
    const float to = from + step <= length ? from + step : from - step;
    // Ordering the samples keeps the direction pointing forward at the far end too.
    const Vector2 a = PointAt(std::min(from, to));
    const Vector2 b = PointAt(std::max(from, to));
    return Vector2{b.x - a.x, b.y - a.y}.get_normalized();
}
} // namespace Brenvik

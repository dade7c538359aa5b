/*
 * Keeps a route as local points with precomputed distances and answers questions about positions
 * along it. SetPoints measures the route once; GetPointAtDistance then searches those distances
 * and interpolates, and GetNormalAtDistance builds on two such lookups. The points, the closed
 * flag and the length belong together and have to be replaced together, as SetPoints does.
 */
#include "Game/LevelData/PolylinePath.h"

#include "Libraries/StandardScripts/Utilities/VectorExtensions.h"
#include "ScriptAPI/Core/Transform.h"

#include <cmath>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

void PolylinePath::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    points = ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>();
}

Vector2 PolylinePath::GetPoint(int32_t index)
{
    const PathPoint& point = (*points)[index];
    const Vector3 world = TransformPoint(Vector2{point.x, point.y});
    return Vector2{world.x, world.y};
}

Vector3 PolylinePath::TransformPoint(Vector2 local)
{
    return get_transform()->TransformPoint(Vector3{local.x, local.y, 0.0f});
}

Vector2 PolylinePath::InverseTransformPoint(Vector3 world)
{
    const Vector3 local = get_transform()->InverseTransformPoint(world);
    return Vector2{local.x, local.y};
}

void PolylinePath::SetPoints(Ref<System::Collections::Generic::List<PathPoint>> newPoints, bool isClosed)
{
    // Filling a new list keeps the caller's list untouched and also lets a caller pass this path's
    // own points.
    Ref<System::Collections::Generic::List<PathPoint>> copy = ScriptRuntime::New<System::Collections::Generic::List<PathPoint>>();
    const int32_t count = newPoints ? newPoints->Count() : 0;
    copy->EnsureCapacity(count);
    float total = 0.0f;
    Vector3 previous{};
    for (int32_t i = 0; i < count; ++i)
    {
        PathPoint point = (*newPoints)[i];
        // Distances are taken between world positions, so the transform's scale at this moment
        // counts: (0, 0) and (3, 4) at scale 2 lie 10 apart. After a change of scale the path has
        // to be set again.
        const Vector3 world = TransformPoint(Vector2{point.x, point.y});
        if (i > 0)
            total += Vector3::Distance(world, previous);
        point.distance = total;
        previous = world;
        copy->Add(point);
    }
    if (isClosed && count > 1)
    {
        // The first point takes the whole length in place of its 0: a closed unit square ends up
        // with the distances 4, 1, 2, 3.
        const PathPoint& first = (*copy)[0];
        total += Vector3::Distance(TransformPoint(Vector2{first.x, first.y}), previous);
        (*copy)[0].distance = total;
    }
    // All three fields are in place before Changed is raised, so handlers that query the path see
    // the new route.
    points = copy;
    closed = isClosed;
    length = total;
    if (Ref<System::Action<>> handlers = Changed)
        handlers->Invoke();
}

Vector3 PolylinePath::GetPointAtDistance(float d)
{
    const int32_t count = points ? points->Count() : 0;
    if (count == 0)
        return Vector3{0.0f, 0.0f, 0.0f};
    const PathPoint& first = (*points)[0];
    if (count == 1)
        return TransformPoint(Vector2{first.x, first.y});
    // Adding one length before the remainder brings a d just below 0 back into the path: with
    // length 10, -1 gives 9 and 12 gives 2. A zero length skips the division.
    if (closed)
        d = length > 0.0f ? std::fmod(1000.0f * d + 1000.0f * length, 1000.0f * length) / 1000.0f : 0.0f;
    else
        d = d < 0.0f ? 0.0f : (d > length ? length : d);
    // Stops 0..count (closed: stop count is the first point again at the whole length); stop 0 lies at 0.
    const int32_t stops = closed ? count + 1 : count;
    // Stop 0 can't use its stored distance, since a closed path keeps the whole length there. The
    // unit square's stops lie at 0, 1, 2, 3, 4.
    auto distanceOf = [&](int32_t stop) { return stop == 0 ? 0.0f : (stop == count ? length : (*points)[stop].distance); };
    auto pointOf = [&](int32_t stop) -> const PathPoint& { return (*points)[stop == count ? 0 : stop]; };
    int32_t lo = 0;
    int32_t hi = stops - 1;
    // Halves the range until lo and hi are neighbours, keeping lo at or before d. On the unit
    // square, d = 2.5 tries stop 2, then 3, and ends between them with t = 0.5.
    while (hi - lo > 1)
    {
        const int32_t mid = lo + (hi - lo) / 2;
        if (distanceOf(mid) <= d)
            lo = mid;
        else
            hi = mid;
    }
    const PathPoint& a = pointOf(lo);
    const PathPoint& b = pointOf(hi);
    const float span = distanceOf(hi) - distanceOf(lo);
    // Two points in the same place have no span; t = 0 then picks the first of them instead of
    // dividing by zero.
    const float t = span > 0.0f ? (d - distanceOf(lo)) / span : 0.0f;
    return TransformPoint(Vector2{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
}

Vector2 PolylinePath::GetNormalAtDistance(float d, float w)
{
    float ahead = d + w;
    float behind = d - w;
    // On an open path of length 10 with w = 1, d = 9.8 uses the chord from 8.8 to 10, and d = 0.5
    // the one from 0.5 to 1.5. A closed path needs no clamping, as GetPointAtDistance wraps both
    // distances.
    if (!closed)
    {
        if (ahead > length)
            ahead = length;
        if (behind < 0.0f)
            behind = d;
    }
    const Vector3 a = GetPointAtDistance(ahead);
    const Vector3 b = GetPointAtDistance(behind);
    return Ostrevan::VectorExtensions::Rotate(Vector2{a.x - b.x, a.y - b.y}, 90.0f).get_normalized();
}
} // namespace Brenvik

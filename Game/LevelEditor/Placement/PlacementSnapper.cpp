/*
 * Both kinds of snap run the same way: the pointer is taken into the snapper's space, the
 * overlapping colliders are gathered into the shared hit list, and each one's closest edge point
 * competes on distance. Surface searches also read and write a per-object memory of the last edge,
 * so their result depends on earlier calls; holder searches keep no such state. The physics world
 * must have been found at initialization, or every search comes back empty.
 */
#include "Game/LevelEditor/Placement/PlacementSnapper.h"

#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/Placement/SnapChoice.h"
#include "Game/PhysicsComponents/FarseerBoxCollider.h"
#include "Game/PhysicsComponents/FarseerChainCollider.h"
#include "Game/PhysicsComponents/FarseerCollider.h"
#include "Game/PhysicsComponents/FarseerWorld.h"
#include "ScriptAPI/Core/Transform.h"

#include <limits>

namespace Brenvik
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;

namespace PlacementSnapperCpp
{
// Projects p onto the segment and clamps the result to its ends. With a (0,0), b (4,0) and p
// (5,2), t is 20 / 16 = 1.25, clamped to 1, which gives (4,0). A segment of zero length would
// divide by zero, so t stays 0 and a is returned.
Vector2 ClosestOnSegment(Vector2 a, Vector2 b, Vector2 p)
{
    const Vector2 ab{b.x - a.x, b.y - a.y};
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / lengthSquared : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return Vector2{a.x + ab.x * t, a.y + ab.y * t};
}

// Signed angle from the x axis to the direction start to end, so the order of the two ends
// matters: swapping them turns the result by half a circle.
float AngleOf(const SnapCandidate& candidate)
{
    const Vector2 direction = Vector2{candidate.end.x - candidate.start.x, candidate.end.y - candidate.start.y}.get_normalized();
    return Vector2::SignedAngle(Vector2{1.0f, 0.0f}, direction);
}
} // namespace PlacementSnapperCpp
using namespace PlacementSnapperCpp;

void PlacementSnapper::Ctor()
{
    Ostrevan::ExtendedBehaviour::Ctor();
    hits = ScriptRuntime::New<System::Collections::Generic::List<FarseerCollider>>();
    lastSnaps = ScriptRuntime::New<System::Collections::Generic::Dictionary<LevelEditorObject, SnapChoice>>();
}

Ref<System::Object> PlacementSnapper::OnInitialize()
{
    // The world is the scene's physics singleton, not one of the behaviours' resolvers.
    if (!physicsQuery)
        physicsQuery = FarseerWorld::get_Instance();
    return Ostrevan::ExtendedBehaviour::OnInitialize();
}

// The starting value of every search: any distance within the radius beats float's maximum, and
// the null collider is what marks a miss.
SnapCandidate PlacementSnapper::NoCandidate()
{
    SnapCandidate none{};
    none.distance = std::numeric_limits<float>::max();
    return none;
}

Vector2 PlacementSnapper::LocalPoint(float x, float y)
{
    const Vector3 local = get_transform()->InverseTransformPoint(Vector3{x, y, 0.0f});
    return Vector2{local.x, local.y};
}

// Clearing comes first, so without a world the callers see an empty list rather than the previous
// query's hits. The list is shared, so no other query may run while a caller is still looping over
// it.
void PlacementSnapper::QueryAround(Vector2 point)
{
    hits->Clear();
    if (physicsQuery)
        physicsQuery->OverlapCircle(hits, point, kSearchRadius);
}

bool PlacementSnapper::TakesPart(const Ref<FarseerCollider>& collider)
{
    // Every bit of the mask must be present, not just one: with mask 6, categories 7 pass and 2
    // fail. A mask of 0 lets every collider through.
    return collider && (collider->get_collisionCategories() & categoryMask) == categoryMask;
}

bool PlacementSnapper::FindSurfaceSnap(Ref<LevelEditorObject> object, ScriptRuntime::Out<float> angle,
                                       ScriptRuntime::Out<SnapCandidate> candidate, float x, float y)
{
    SnapCandidate best = NoCandidate();
    const Vector2 point = LocalPoint(x, y);
    QueryAround(point);
    Ref<SnapChoice> last;
    if (object)
        lastSnaps->TryGetValue(object, ScriptRuntime::Out(last));
    for (int32_t i = 0; i < hits->Count(); ++i)
    {
        Ref<FarseerCollider> hit = (*hits)[i];
        Ref<FarseerChainCollider> chain = ScriptRuntime::As<FarseerChainCollider>(hit);
        if (!TakesPart(hit) || !chain || !chain->_vertices)
            continue;
        const int32_t count = chain->_vertices->Count();
        // A loop has one more edge than an open chain, from the last vertex back to the first: 4
        // vertices give 4 edges when looped and 3 when open. The modulo below closes it.
        const int32_t edges = chain->get_isLoop() ? count : count - 1;
        SnapCandidate own = NoCandidate();
        for (int32_t j = 0; j < edges; ++j)
        {
            const Vector2 a = (*chain->_vertices)[j];
            const Vector2 b = (*chain->_vertices)[(j + 1) % count];
            const Vector2 closest = ClosestOnSegment(a, b, point);
            float distance = Vector2::Distance(closest, point);
            if (distance > kSearchRadius)
                continue;
            // The remembered edge counts as distance 0, so at 1.2 units it still beats a new one
            // at 0.3, which stops the object flickering between edges. The radius test above uses
            // the true distance, so the edge is let go beyond 1.5. The candidate then carries the
            // 0, not the real distance.
            if (last && last->collider.Get() == hit.Get() && last->edgeIndex == j)
                distance = 0.0f;
            if (distance < own.distance)
                own = SnapCandidate{distance, a, b, closest, hit, j};
        }
        if (own.collider && own.distance <= best.distance)
            best = own;
    }
    angle = 0.0f;
    candidate = best;
    if (!best.collider)
        return false;
    angle = AngleOf(best);
    if (object)
    {
        // Only a hit updates the memory; a miss has returned above and leaves the earlier choice
        // in place.
        Ref<SnapChoice> choice = ScriptRuntime::New<SnapChoice>();
        choice->collider = best.collider;
        choice->edgeIndex = best.edgeIndex;
        lastSnaps->set_Item(object, choice);
    }
    return true;
}

// The candidate is both input and output: a holder must beat the distance it arrives with, so
// callers pass an empty one. On equal distances the earlier hit stays.
Ref<ElementHolder> PlacementSnapper::SearchHolders(const Ref<LevelEditorObject>& object, Vector2 point,
                                                   SnapCandidate& candidate)
{
    QueryAround(point);
    Ref<ElementHolder> found;
    for (int32_t i = 0; i < hits->Count(); ++i)
    {
        Ref<FarseerCollider> hit = (*hits)[i];
        Ref<FarseerBoxCollider> box = ScriptRuntime::As<FarseerBoxCollider>(hit);
        if (!TakesPart(hit) || !box)
            continue;
        Ref<ElementHolder> holder = box->GetComponentInParent<ElementHolder>();
        if (!holder || !holder->CanAccept(object))
            continue;
        Ref<QuarnEngine::Transform> frame = box->get_transform();
        const Vector3 centre = frame->TransformPoint(Vector3{box->offset.x, box->offset.y, 0.0f});
        const Vector3 scale = frame->get_localScale();
        const Vector2 half{box->size.x * 0.5f * scale.x, box->size.y * 0.5f * scale.y};
        const Vector3 right = frame->get_right();
        const Vector3 up = frame->get_up();
        // The box's top left and top right corners, along its own axes so that a turned box works
        // too. An unturned 2 by 1 box at scale 1 centred on (5,3) gives (4,3.5) and (6,3.5), an
        // edge at angle 0.
        const Vector2 start{centre.x - right.x * half.x + up.x * half.y, centre.y - right.y * half.x + up.y * half.y};
        const Vector2 end{centre.x + right.x * half.x + up.x * half.y, centre.y + right.y * half.x + up.y * half.y};
        const Vector2 closest = ClosestOnSegment(start, end, point);
        const float distance = Vector2::Distance(closest, point);
        if (distance < candidate.distance)
        {
            candidate = SnapCandidate{distance, start, end, closest, hit, 0};
            found = holder;
        }
    }
    return found;
}

bool PlacementSnapper::FindHolderSnap(ScriptRuntime::Out<float> angle, ScriptRuntime::Out<Vector2> midpoint,
                                      ScriptRuntime::Out<SnapCandidate> candidate,
                                      ScriptRuntime::Out<Ref<ElementHolder>> holder, Ref<LevelEditorObject> object,
                                      float x, float y, float minWidth)
{
    SnapCandidate best = NoCandidate();
    Ref<ElementHolder> found = SearchHolders(object, LocalPoint(x, y), best);
    candidate = best;
    holder = found;
    angle = 0.0f;
    midpoint = Vector2{};
    if (!found)
        return false;
    angle = AngleOf(best);
    midpoint = Vector2{(best.start.x + best.end.x) * 0.5f, (best.start.y + best.end.y) * 0.5f};
    // A found edge that is not wider than minWidth also returns false, but with all outputs filled
    // in; a null holder tells a real miss apart.
    return Vector2::Distance(best.start, best.end) > minWidth;
}

// Applies no width test, so it can return a holder that FindHolderSnap turns down as too narrow.
Ref<ElementHolder> PlacementSnapper::FindHolder(Ref<LevelEditorObject> object, float x, float y)
{
    SnapCandidate best = NoCandidate();
    return SearchHolders(object, LocalPoint(x, y), best);
}
} // namespace Brenvik

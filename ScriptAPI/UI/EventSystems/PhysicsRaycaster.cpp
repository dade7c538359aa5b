/*
 * Turns pointer positions into physics hits for the event system. Both Raycast methods go through
 * CastHits, which gets the ray and its length from ComputeRayAndDistance and runs the 3D or 2D
 * query held by ReflectionMethodsCache. They differ in what they make of the hits: the 3D one
 * sorts by distance and reports no sorting layer, the 2D one takes its sorting from the sprite and
 * measures the distance itself.
 */
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"

#include <algorithm>
#include <limits>

namespace QuarnEngine::UI
{
using ScriptRuntime::Out;
using ScriptRuntime::Ref;

Ref<Camera> PhysicsRaycaster::get_eventCamera()
{
    // Looked up again while none is found. The main camera is only returned, never stored, so a
    // Camera added to this object later takes over.
    if (!m_EventCamera)
        m_EventCamera = GetComponent<Camera>();
    return m_EventCamera ? m_EventCamera : Camera::get_main();
}

int32_t PhysicsRaycaster::get_depth()
{
    // The cast drops the fraction: a camera depth of 1.5 reads as 1.
    Ref<Camera> camera = get_eventCamera();
    return camera ? static_cast<int32_t>(camera->get_depth()) : kNoEventCameraDepth;
}

int32_t PhysicsRaycaster::get_finalEventMask()
{
    Ref<Camera> camera = get_eventCamera();
    // Only layers the camera draws and the mask allows remain: 0111 and 0101 give 0101. Without a
    // camera, -1 has every bit set.
    return camera ? camera->get_cullingMask() & m_EventMask.m_Mask : -1;
}

bool PhysicsRaycaster::ComputeRayAndDistance(Ref<PointerEventData> eventData, Out<Ray> ray, Out<int32_t> eventDisplayIndex,
                                             Out<float> distanceToClipPlane)
{
    Ref<Camera> camera = get_eventCamera();
    if (!camera)
        return false;
    const Vector2 position = eventData->get_position();
    Vector3 pointer = Display::RelativeMouseAt(Vector3{position.x, position.y, 0.0f});
    // An all-zero answer is taken as no display mapping: the event's own position is used and the
    // display index keeps the caller's value, 0 from both Raycast methods.
    if (pointer.x != 0.0f || pointer.y != 0.0f || pointer.z != 0.0f)
    {
        eventDisplayIndex = static_cast<int32_t>(pointer.z);
        if (static_cast<int32_t>(pointer.z) != camera->get_targetDisplay())
            return false;
    }
    else
    {
        pointer = Vector3{position.x, position.y, 0.0f};
    }
    // A pointer outside the camera's viewport hits nothing through it.
    if (!camera->get_pixelRect().Contains(pointer))
        return false;
    const Ray cast = camera->ScreenPointToRay(pointer);
    ray = cast;
    const float directionZ = cast.get_direction().z;
    // The clip range is divided by the ray's z: planes at 1 and 101 with a z of 0.5 give 200. A z
    // near zero would divide by almost nothing, so the length becomes infinite.
    distanceToClipPlane = Mathf::Approximately(0.0f, directionZ)
                              ? std::numeric_limits<float>::infinity()
                              : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
    return true;
}

int32_t PhysicsRaycaster::CastHits(Ref<PointerEventData> eventData, PhysicsQueryModule module, int32_t& displayIndex,
                                   Ref<ReflectionMethodsCache::HitArray>& hits)
{
    Ray ray{};
    float distance = 0.0f;
    if (!ComputeRayAndDistance(eventData, Out(ray), Out(displayIndex), Out(distance)))
        return 0;
    ReflectionMethodsCache& cache = ReflectionMethodsCache::instance();
    const bool twoD = module == PhysicsQueryModule::TwoD;
    // Zero means no limit: the query returns its own array on each cast. Any other value uses the
    // buffer kept in m_Hits.
    if (m_MaxRayIntersections == 0)
    {
        const ReflectionMethodsCache::RaycastAllCallback& all = twoD ? cache.rayIntersection2DAll : cache.raycast3DAll;
        if (!all)
            return 0;
        hits = all(ray, distance, get_finalEventMask());
        return hits ? hits->Length() : 0;
    }
    const ReflectionMethodsCache::GetRaycastNonAllocCallback& nonAlloc =
        twoD ? cache.rayIntersection2DNonAlloc : cache.raycast3DNonAlloc;
    if (!nonAlloc)
        return 0;
    // The buffer is made again only when the size setting changed since it was made.
    if (m_Hits.IsNull() || m_LastMaxRayIntersections != m_MaxRayIntersections)
    {
        m_Hits = ReflectionMethodsCache::HitArray::New(m_MaxRayIntersections);
        m_LastMaxRayIntersections = m_MaxRayIntersections;
    }
    // The caller gets the shared buffer itself, so the next cast overwrites these hits. Only the
    // returned count tells which entries belong to this cast.
    hits = m_Hits;
    // A count past the buffer cannot be read back.
    return std::min(nonAlloc(ray, hits, distance, get_finalEventMask()), hits->Length());
}

void PhysicsRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<RaycastResults> resultAppendList)
{
    int32_t displayIndex = 0;
    Ref<ReflectionMethodsCache::HitArray> found;
    const int32_t hitCount = CastHits(eventData, PhysicsQueryModule::ThreeD, displayIndex, found);
    if (hitCount <= 0)
        return;
    PhysicsRaycastHit* hits = found->Data();
    // Sorts just the counted hits; buffer entries past them may be left from an earlier cast.
    if (hitCount > 1)
        std::sort(hits, hits + hitCount,
                  [](const PhysicsRaycastHit& lhs, const PhysicsRaycastHit& rhs) { return lhs.distance < rhs.distance; });

    for (int32_t i = 0; i < hitCount; ++i)
    {
        const PhysicsRaycastHit& hit = hits[i];
        RaycastResult result{};
        result.gameObject = hit.collider ? hit.collider->get_gameObject() : nullptr;
        result.raycaster = Ref<BaseRaycaster>(this);
        result.distance = hit.distance;
        result.worldPosition = hit.point;
        result.worldNormal = hit.normal;
        result.screenPosition = eventData->get_position();
        result.displayIndex = displayIndex;
        // The list may already hold other casters' hits, so the index is its length, not i: with
        // three present, the first hit here gets 3.
        result.index = static_cast<float>(resultAppendList->Count());
        // Equal layers and orders leave this caster's hits to be ranked by distance in
        // CompareRaycastResults.
        result.sortingLayer = 0;
        result.sortingOrder = 0;
        resultAppendList->Add(result);
    }
}

void Physics2DRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<RaycastResults> resultAppendList)
{
    int32_t displayIndex = 0;
    Ref<ReflectionMethodsCache::HitArray> found;
    const int32_t hitCount = CastHits(eventData, PhysicsQueryModule::TwoD, displayIndex, found);
    if (hitCount <= 0)
        return;

    // The camera exists here, since CastHits reports hits only after finding one.
    const Vector3 cameraPosition = get_eventCamera()->get_transform()->get_position();
    for (int32_t i = 0; i < hitCount; ++i)
    {
        const PhysicsRaycastHit& hit = (*found)[i];
        Ref<GameObject> hitObject = hit.collider ? hit.collider->get_gameObject() : nullptr;
        Ref<SpriteRenderer> renderer = hitObject ? hitObject->GetComponent<SpriteRenderer>() : nullptr;
        // 2D hits are placed on the z = 0 plane, and the distance is measured from the camera to
        // that point: a camera at (0, 0, -12) and a hit at (3, 4) give 13.
        const Vector3 point{hit.point.x, hit.point.y, 0.0f};
        RaycastResult result{};
        result.gameObject = hitObject;
        result.raycaster = Ref<BaseRaycaster>(this);
        result.distance = Vector3::Distance(cameraPosition, point);
        result.worldPosition = point;
        result.worldNormal = Vector3{hit.normal.x, hit.normal.y, 0.0f};
        result.screenPosition = eventData->get_position();
        result.displayIndex = displayIndex;
        result.index = static_cast<float>(resultAppendList->Count());
        // Layer and order are compared before distance, so on one layer a sprite of order 5 comes
        // before one of order 2 even when it is farther away. Objects without a sprite renderer
        // count as 0 in both.
        result.sortingLayer = renderer ? renderer->get_sortingLayerID() : 0;
        result.sortingOrder = renderer ? renderer->get_sortingOrder() : 0;
        resultAppendList->Add(result);
    }
}
} // namespace QuarnEngine::UI

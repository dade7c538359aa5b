#pragma once
// The ray casters of scene objects with colliders: PhysicsRaycaster hits 3D colliders, Physics2DRaycaster
// 2D ones, both from their event camera (the camera on their object, else the main camera) through the
// pointer, up to the camera's clip distance along the ray, on the layers both the camera and the event
// mask take. The casts go through the core image's ray-cast cache, so a caster whose physics module is not
// in the build finds nothing. With maxRayIntersections 0 each cast allocates its hits; above 0 they go
// into a buffer of that size, kept until the size changes. 3D hits are appended nearest first; 2D hits in
// the module's order, ranked by their sprite renderer's sorting layer and order. Main thread.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/MathValueTypes.h"
#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include <cstdint>

namespace QuarnEngine::UI
{
class PhysicsRaycaster : public BaseRaycaster
{
    SCRIPT_CLASS(PhysicsRaycaster, BaseRaycaster)

public:
    // The depth of a caster without a camera.
    static constexpr int32_t kNoEventCameraDepth = 0xFFFFFF;

    ScriptRuntime::Ref<Camera> get_eventCamera() override;
    // The event camera's depth, truncated; kNoEventCameraDepth without one.
    virtual int32_t get_depth();
    // The layers the camera draws that the event mask takes; every layer without a camera.
    int32_t get_finalEventMask();
    LayerMask get_eventMask() { return m_EventMask; }
    void set_eventMask(LayerMask value) { m_EventMask = value; }
    int32_t get_maxRayIntersections() { return m_MaxRayIntersections; }
    void set_maxRayIntersections(int32_t value) { m_MaxRayIntersections = value; }

    // The camera's ray through the pointer and how far along it the camera sees (infinite for a ray
    // across the view); false without a camera, for a pointer on another display or outside the camera's
    // pixels (the left and bottom edges inside).
    bool ComputeRayAndDistance(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Out<Ray> ray,
                               ScriptRuntime::Out<int32_t> eventDisplayIndex, ScriptRuntime::Out<float> distanceToClipPlane);
    void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) override;

protected:
    // The hits of one cast into the module's world and their count (0 without a camera or when the
    // module offers no cast of the kind the size setting picks). A cast into the reused buffer hands it
    // back; one that allocates hands back its own array and leaves the buffer alone.
    SCRIPT_HIDDEN int32_t CastHits(ScriptRuntime::Ref<PointerEventData> eventData, PhysicsQueryModule module,
                                   int32_t& displayIndex, ScriptRuntime::Ref<ReflectionMethodsCache::HitArray>& hits);

    ScriptRuntime::Ref<Camera> m_EventCamera;
    SCRIPT_ATTR(SerializeField) LayerMask m_EventMask = LayerMask{-1};
    SCRIPT_ATTR(SerializeField) int32_t m_MaxRayIntersections = 0;
    int32_t m_LastMaxRayIntersections = 0;
    ScriptRuntime::Ref<ReflectionMethodsCache::HitArray> m_Hits;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    SCRIPT_CLASS(Physics2DRaycaster, PhysicsRaycaster)

public:
    void Raycast(ScriptRuntime::Ref<PointerEventData> eventData, ScriptRuntime::Ref<RaycastResults> resultAppendList) override;
};
} // namespace QuarnEngine::UI

/*
 * Keeps the list of active ray casters and finds the UI graphics of a canvas that lie under a
 * pointer. Casters join the registry when enabled and leave it when disabled.
 * GraphicRaycaster::Raycast first settles the display and viewport, then asks BlockingDistance how
 * far the pointer reaches before a collider stops it. HitTest then collects the graphics under the
 * pointer, topmost first, and those that face the camera and lie nearer than the blocker are
 * appended to the caller's list. The event camera steers all of this; it is null for canvases
 * drawn straight to the screen.
 */
#include "ScriptAPI/UI/EventSystems/Raycasters.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Ray.h"
#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

void BaseRaycaster::OnEnable()
{
    RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster>(this));
}

void BaseRaycaster::OnDisable()
{
    RaycasterRegistry::RemoveRaycasters(Ref<BaseRaycaster>(this));
}

// Takes the last caster found among this object and its parents, then keeps it. While the kept
// reference holds, the parents are not searched again.
Ref<BaseRaycaster> BaseRaycaster::get_rootRaycaster()
{
    if (!m_RootRaycaster)
    {
        Ref<System::Array<BaseRaycaster>> casters = get_gameObject()->GetComponentsInParent<BaseRaycaster>();
        if (casters && casters->Length() > 0)
            m_RootRaycaster = (*casters)[casters->Length() - 1];
    }
    return m_RootRaycaster;
}

Ref<System::String> BaseRaycaster::ToString()
{
    Ref<Camera> camera = get_eventCamera();
    const std::string text = "Name: " + get_gameObject()->ToString()->ToUtf8() +
                             "\neventCamera: " + (camera ? camera->ToString()->ToUtf8() : std::string("null")) +
                             "\nsortOrderPriority: " + std::to_string(get_sortOrderPriority()) +
                             "\nrenderOrderPriority: " + std::to_string(get_renderOrderPriority());
    return System::String::FromUtf8(text);
}

// The list is made on first use, so casters can register in any order without a setup call.
Ref<RaycasterRegistry::RaycasterList> RaycasterRegistry::GetRaycasters()
{
    if (s_Raycasters.IsNull())
        s_Raycasters = ScriptRuntime::New<RaycasterList>();
    return s_Raycasters;
}

void RaycasterRegistry::AddRaycaster(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetRaycasters();
    // Enabling the same caster twice leaves one entry, so one removal is enough to take it out.
    if (!raycasters->Contains(baseRaycaster))
        raycasters->Add(baseRaycaster);
}

void RaycasterRegistry::RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster)
{
    Ref<RaycasterList> raycasters = GetRaycasters();
    if (raycasters->Contains(baseRaycaster))
        raycasters->Remove(baseRaycaster);
}

void GraphicRaycaster::Ctor()
{
    m_RaycastResults = ScriptRuntime::New<GraphicList>();
}

Ref<Canvas> GraphicRaycaster::get_canvas()
{
    if (!m_Canvas)
        m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

// Null means the canvas works in screen pixels: an overlay, or a screen-space camera canvas with
// no camera set. A world-space canvas without its own camera falls back to the main camera.
Ref<Camera> GraphicRaycaster::get_eventCamera()
{
    Ref<Canvas> canvas = get_canvas();
    if (!canvas)
        return nullptr;
    const RenderMode mode = canvas->get_renderMode();
    Ref<Camera> worldCamera = canvas->get_worldCamera();
    if (mode == RenderMode::ScreenSpaceOverlay || (mode == RenderMode::ScreenSpaceCamera && !worldCamera))
        return nullptr;
    return worldCamera ? worldCamera : Camera::get_main();
}

// Only an overlay canvas ranks by its own sorting order here; other modes keep the base priority.
int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    if (canvas && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return canvas->get_sortingOrder();
    return BaseRaycaster::get_sortOrderPriority();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    // The render order is asked of the root canvas, so nested overlay canvases under one root
    // share this priority.
    if (canvas && canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay)
        return canvas->get_rootCanvas()->get_renderOrder();
    return BaseRaycaster::get_renderOrderPriority();
}

namespace
{
// The hit test's scratch list, kept between casts so a cast allocates nothing. Main thread.
std::vector<Ref<Graphic>>& SortedGraphics()
{
    static std::vector<Ref<Graphic>> s_Sorted;
    return s_Sorted;
}
} // namespace

// Relies on the scratch list being empty on entry and leaves it empty on return. The list is
// shared by all casters, so a graphic's Raycast must not start another HitTest while this one is
// filling it.
void GraphicRaycaster::HitTest(Ref<Camera> eventCamera, Vector2 pointerPosition, const GraphicRegistry::GraphicSet& foundGraphics,
                               Ref<GraphicList> results)
{
    std::vector<Ref<Graphic>>& sorted = SortedGraphics();
    const int32_t count = foundGraphics.Count();
    for (int32_t i = 0; i < count; ++i)
    {
        const Ref<Graphic>& graphic = foundGraphics[i];
        // Cheap tests first; the filter walk last. A graphic without a renderer draws nothing and has
        // no depth.
        Ref<CanvasRenderer> renderer = graphic->get_canvasRenderer();
        if (!renderer || renderer->get_absoluteDepth() == -1 || !graphic->get_raycastTarget() || renderer->get_cull())
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition, eventCamera))
            continue;
        // Drops graphics whose pivot lies beyond the far plane; without a camera there is no such
        // limit.
        if (eventCamera &&
            eventCamera->WorldToScreenPoint(graphic->get_rectTransform()->get_position()).z > eventCamera->get_farClipPlane())
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            sorted.push_back(graphic);
    }
    // Drawn last is on top: the greatest depth first.
    std::sort(sorted.begin(), sorted.end(),
              [](const Ref<Graphic>& lhs, const Ref<Graphic>& rhs) { return rhs->get_depth() < lhs->get_depth(); });
    // Appended in sorted order: depths 3, 7 and 5 come out as 7, 5, 3. Graphics of equal depth
    // have no fixed order, as std::sort is not stable.
    for (const Ref<Graphic>& graphic : sorted)
        results->Add(graphic);
    // Releases the graphics but keeps the vector's capacity for the next cast.
    sorted.clear();
}

float GraphicRaycaster::BlockingDistance(const Ref<Camera>& camera, Ray ray)
{
    // Without a camera the ray is all zero: the distance only bounds the physics casts.
    float distanceToClipPlane = 100.0f;
    if (camera)
    {
        const float directionZ = ray.get_direction().z;
        // The clip range is measured along z, so a slanted ray needs a longer reach: near 0.3, far
        // 1000 and a z direction of 0.8 give 999.7 / 0.8, about 1249.6. A z direction near zero
        // would divide by zero, hence infinity.
        distanceToClipPlane = Mathf::Approximately(0.0f, directionZ)
                                  ? std::numeric_limits<float>::infinity()
                                  : Mathf::Abs((camera->get_farClipPlane() - camera->get_nearClipPlane()) / directionZ);
    }
    // The largest float stands for no blocker, so the caller's distance test then lets ordinary
    // distances pass.
    float hitDistance = std::numeric_limits<float>::max();
    ReflectionMethodsCache& cache = ReflectionMethodsCache::instance();
    const bool threeD = m_BlockingObjects == BlockingObjects::ThreeD || m_BlockingObjects == BlockingObjects::All;
    const bool twoD = m_BlockingObjects == BlockingObjects::TwoD || m_BlockingObjects == BlockingObjects::All;
    // Each dimension casts only while its module offers the single cast; the first hit of the all-hits
    // cast bounds the graphics, and a 2D hit replaces a 3D one whether nearer or not.
    if (threeD && cache.raycast3DSingle && cache.raycast3DAll)
    {
        Ref<ReflectionMethodsCache::HitArray> hits = cache.raycast3DAll(ray, distanceToClipPlane, m_BlockingMask);
        if (hits && hits->Length() > 0)
            hitDistance = (*hits)[0].distance;
    }
    if (twoD && cache.raycast2DSingle && cache.rayIntersection2DAll)
    {
        Ref<ReflectionMethodsCache::HitArray> hits = cache.rayIntersection2DAll(ray, distanceToClipPlane, m_BlockingMask);
        if (hits && hits->Length() > 0)
            hitDistance = (*hits)[0].distance;
    }
    return hitDistance;
}

// Appends to resultAppendList and never clears it, so the hits of several casters can gather in
// one list. A missing canvas, an empty one, or a pointer on another display or outside the
// viewport adds nothing.
void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<RaycastResults> resultAppendList)
{
    Ref<Canvas> canvas = get_canvas();
    if (!canvas)
        return;
    const GraphicRegistry::GraphicSet& graphics = GraphicRegistry::GetGraphicsForCanvas(canvas);
    if (graphics.Count() == 0)
        return;
    Ref<Camera> camera = get_eventCamera();
    const bool overlay = canvas->get_renderMode() == RenderMode::ScreenSpaceOverlay;
    // Without a camera the canvas itself says which display it is on.
    const int32_t displayIndex = overlay || !camera ? canvas->get_targetDisplay() : camera->get_targetDisplay();

    // One display: positions pass through; with more, the pointer must be on the canvas's display.
    const Vector2 position = eventData->get_position();
    Vector3 pointer{position.x, position.y, 0.0f};
    Ref<System::Array<Display>> displays = Display::get_displays();
    if (displays && displays->Length() > 1)
    {
        const Vector3 relative = Display::RelativeMouseAt(pointer);
        // An all-zero answer is taken as no display information: the pointer keeps its own
        // position and the display test is skipped. Otherwise z holds the display index and x and
        // y the position on that display.
        if (relative.x != 0.0f || relative.y != 0.0f || relative.z != 0.0f)
        {
            if (static_cast<int32_t>(relative.z) != displayIndex)
                return;
            pointer = relative;
        }
    }

    Vector2 viewport;
    if (!camera)
    {
        float width = static_cast<float>(Screen::get_width());
        float height = static_cast<float>(Screen::get_height());
        // Screen gives the size for display 0; a further display uses its own system size, since
        // dividing by the wrong size would misplace the viewport edges.
        if (displays && displayIndex >= 1 && displayIndex < displays->Length())
        {
            width = static_cast<float>((*displays)[displayIndex]->get_systemWidth());
            height = static_cast<float>((*displays)[displayIndex]->get_systemHeight());
        }
        // Without a screen size there is no viewport to leave.
        viewport = width > 0.0f && height > 0.0f ? Vector2{pointer.x / width, pointer.y / height} : Vector2{0.5f, 0.5f};
    }
    else
    {
        const Vector3 point = camera->ScreenToViewportPoint(pointer);
        viewport = Vector2{point.x, point.y};
    }
    // The edges themselves count as inside. On a 1920 by 1080 screen a pointer at x 1920 gives 1.0
    // and passes, while x 2000 gives about 1.04 and ends the cast.
    if (viewport.x < 0.0f || viewport.x > 1.0f || viewport.y < 0.0f || viewport.y > 1.0f)
        return;

    float hitDistance = std::numeric_limits<float>::max();
    Ray ray{};
    // Without a camera the ray stays all zero, which makes the world position of each hit below
    // zero too.
    if (camera)
        ray = camera->ScreenPointToRay(pointer);
    // An overlay canvas is drawn over the scene, so colliders do not block it.
    if (!overlay && m_BlockingObjects != BlockingObjects::None)
        hitDistance = BlockingDistance(camera, ray);

    if (!m_RaycastResults)
        m_RaycastResults = ScriptRuntime::New<GraphicList>();
    // The list is reused between casts; without this the last cast's graphics would be reported
    // again.
    m_RaycastResults->Clear();
    HitTest(camera, Vector2{pointer.x, pointer.y}, graphics, m_RaycastResults);
    for (int32_t i = 0; i < m_RaycastResults->Count(); ++i)
    {
        Ref<Graphic> graphic = (*m_RaycastResults)[i];
        Ref<GameObject> go = graphic->get_gameObject();
        Ref<Transform> transform = go->get_transform();
        if (m_IgnoreReversedGraphics)
        {
            const Vector3 facing = transform->get_rotation() * Vector3{0.0f, 0.0f, 1.0f};
            const Vector3 reference = camera ? camera->get_transform()->get_rotation() * Vector3{0.0f, 0.0f, 1.0f}
                                             : Vector3{0.0f, 0.0f, 1.0f};
            // Compares the graphic's forward axis with the camera's, or with +z when there is
            // none. A graphic turned 180 degrees about y gives -1 and is skipped, and so is one
            // seen exactly edge-on, which gives 0.
            if (Vector3::Dot(reference, facing) <= 0.0f)
                continue;
        }
        const Vector3 forward = transform->get_forward();
        float distance = 0.0f;
        if (camera && !overlay)
        {
            // Distance along the ray to the graphic's plane. For a plane at z 10 facing +z and a
            // ray from the origin along (0, 0.6, 0.8), this is 10 / 0.8 = 12.5. Overlay or
            // camera-less canvases keep distance 0.
            distance = Vector3::Dot(forward, transform->get_position() - ray.get_origin()) / Vector3::Dot(forward, ray.get_direction());
            // Behind the camera.
            if (distance < 0.0f)
                continue;
        }
        // A collider at the same distance as the graphic also blocks it.
        if (distance >= hitDistance)
            continue;
        RaycastResult hit{};
        hit.gameObject = go;
        hit.raycaster = Ref<BaseRaycaster>(this);
        hit.distance = distance;
        // The count before adding is the hit's own position in the shared list: with three hits
        // already there, the next two get 3 and 4. Skipped graphics leave no gap.
        hit.index = static_cast<float>(resultAppendList->Count());
        hit.depth = graphic->get_depth();
        hit.sortingLayer = canvas->get_sortingLayerID();
        hit.sortingOrder = canvas->get_sortingOrder();
        hit.worldPosition = ray.get_origin() + ray.get_direction() * distance;
        // Points against the graphic's forward axis, toward the side it is seen from.
        hit.worldNormal = -forward;
        hit.screenPosition = Vector2{pointer.x, pointer.y};
        hit.displayIndex = displayIndex;
        resultAppendList->Add(hit);
    }
}
} // namespace QuarnEngine::UI

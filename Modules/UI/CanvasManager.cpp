/*
 * Holds the single canvas manager and hooks its work into the player loop and the camera
 * callbacks. In a frame, the steps size and place the canvases, UpdateCanvases announces rendering
 * to scripts and updates the batches, and the results then go either to cameras as render nodes or
 * straight to the device as overlays. RebuildElementOrder turns a canvas's hierarchy into its
 * ordered elements, from which the depths are numbered. The list of canvases and the sets of dirty
 * renderers hold plain pointers, so canvases and renderers have to be removed before they die.
 */
#include "Modules/UI/CanvasManager.h"

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchIntermediateRenderer.h"
#include "Modules/UI/CanvasRender.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/CanvasUpdate.h"
#include "Modules/UI/Generated/UIScriptingClasses.h"
#include "Modules/UI/UIModule.h"
#include "Modules/UI/UIShaderNames.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RenderStateUtility.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxProfileScope.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace CanvasManagerCpp
{
// Null before InitializeCanvasManager and after CleanupCanvasManager. The steps below are plain
// functions without an object, so each tests it before use.
CanvasManager* s_Manager = nullptr;

void UpdateRectTransformsStep()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateCanvasRectTransforms();
}

void PlaceCameraCanvasesStep()
{
    if (s_Manager != nullptr)
        s_Manager->PlaceCameraCanvases();
}

void UpdateCanvasesStep()
{
    if (s_Manager != nullptr)
        s_Manager->UpdateCanvases();
}

void RenderDisplayStep(int32_t display)
{
    if (s_Manager != nullptr && IsGfxDevice())
        s_Manager->RenderOverlays(display);
}

void EmitGeometryStep()
{
    if (s_Manager == nullptr)
        return;
    if (RenderManager* cameras = GetRenderManagerPtr())
    {
        // Off-screen cameras are queued before on-screen ones, and each call starts its own batch
        // counter at 0. The -1 accepts any display.
        s_Manager->EmitGeometryForCameras(cameras->GetOffScreenCameraIDs(), -1);
        s_Manager->EmitGeometryForCameras(cameras->GetOnScreenCameraIDs(), -1);
    }
}

// A camera rendered on request lays out, batches and queues the canvases first.
void CustomRenderStep(Camera& camera)
{
    if (s_Manager == nullptr)
        return;
    s_Manager->PlaceCameraCanvases();
    s_Manager->UpdateCanvases();
    s_Manager->EmitGeometryForCamera(camera);
}

// This platform has one display, always active.
constexpr int32_t kActiveDisplayCount = 1;

bool IsDisplayActive(int32_t display)
{
    return display >= 0 && display < kActiveDisplayCount;
}

// A world canvas goes to every camera, a camera canvas to the camera its root names.
bool CanvasDrawsForCamera(Canvas& canvas, CanvasRenderMode mode, const Camera& camera)
{
    return mode == CanvasRenderMode::WorldSpace ||
           (mode == CanvasRenderMode::ScreenSpaceCamera && canvas.GetWorldCamera() == &camera);
}

// The placeholder of a nested canvas: its rectangle in the root canvas's space.
void AddNestedPlaceholder(Canvas& canvas, Canvas& nested)
{
    CanvasRenderData& data = canvas.GetRenderData();
    CanvasElement& placeholder = AddPlaceholderElement(data);
    // The placeholder was just appended, so its index is the last one. It takes up an element
    // index but has no renderer link, and NumberDepths finds the nested canvas's place by that
    // gap.
    placeholder.elementIndex = static_cast<int32_t>(data.elements.size() - 1);
    placeholder.nestedCanvas = 1;
    nested.UpdateCanvasSpaceMatrix();
    if (RectTransform* rect = nested.GetRectTransform())
    {
        // Local to world first, then world to canvas space. Without a rect transform, the matrix
        // and bounds stay as AddPlaceholderElement left them.
        MultiplyMatrices4x4(nested.GetRenderData().canvasSpaceMatrix, rect->GetLocalToWorldMatrix(),
                            &placeholder.transform);
        const Rectf r = rect->GetRect();
        // The corners are in the rectangle's own space: x -50, y -20, width 100 and height 40 give
        // (-50, -20, 0) to (50, 20, 0).
        placeholder.localBounds.m_Min = Vector3f(r.x, r.y, 0);
        placeholder.localBounds.m_Max = Vector3f(r.x + r.width, r.y + r.height, 0);
    }
    PlaceElementInCanvas(placeholder);
}

// The element walk: the canvas's own active renderers depth first in child order, a pop element after
// its renderer's subtree. A renderer owned by a canvas below stops the walk there: the nested canvas
// under this one that holds it gets one placeholder, numbered in the order the walk meets them.
void LinkSubtree(Canvas& canvas, Transform& transform, int32_t& counter)
{
    GameObject& gameObject = transform.GetGameObject();
    CanvasRenderer* renderer = gameObject.IsActive() ? gameObject.QueryComponent<CanvasRenderer>() : nullptr;
    if (renderer != nullptr)
    {
        Canvas* owner = FindAcceptableCanvasAtOrAbove(&transform);
        if (owner != nullptr && owner != &canvas)
        {
            Canvas* nested = owner;
            // Climbs to the nested canvas directly under this one. With canvas C holding N1, and
            // N1 holding N2, a renderer of N2 met in C's walk ends at N1; N2 gets its place when
            // N1 is walked.
            while (nested->GetParentCanvas() != nullptr && nested->GetParentCanvas() != &canvas)
                nested = nested->GetParentCanvas();
            // A nested canvas that sorts itself is drawn from the manager's list, not in this one.
            if (nested->GetNestedOrderIndex() == -1 && !nested->GetOverrideSorting())
                AddNestedPlaceholder(canvas, *nested);
            // The index also marks the canvas as met: its further renderers find a value other
            // than -1 and add no second placeholder. A canvas that overrides sorting is numbered
            // too, though it gets no placeholder.
            if (nested->GetNestedOrderIndex() == -1)
                nested->SetNestedOrderIndex(counter++);
            return;
        }
        renderer->LinkRendererElement(canvas.GetBatchFence(), &canvas, false);
    }
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        LinkSubtree(canvas, transform.GetChild(i), counter);
    // Links the same renderer a second time, now as a pop, and only after the recursion above, so
    // that its whole subtree lies between the two elements.
    if (renderer != nullptr && renderer->GetHasPopInstruction() && gameObject.IsActive())
        renderer->LinkRendererElement(canvas.GetBatchFence(), &canvas, true);
}

// Depths in drawing order: the canvas's links in table order, each nested canvas's renderers at the
// place of its placeholder, the nested canvases the walk did not meet after all the links.
void NumberDepths(Canvas& canvas, int32_t& counter)
{
    dynamic_array<CanvasRendererLink*>& links = canvas.GetRenderData().links;
    const dynamic_array<Canvas*>& nested = canvas.GetNestedCanvases();
    size_t nextNested = 0;
    int32_t position = 0;
    // Position counts elements while i counts links. With links at elements 0 and 2 and a
    // placeholder at 1, the first link gets depth 0; at position 1 the second link's index 2 is
    // greater, so the nested canvas is numbered; at position 2 the second link gets the next
    // depth.
    for (size_t i = 0; i < links.size(); ++position)
    {
        CanvasRendererLink* link = links[i];
        if (link == nullptr)
        {
            ++i;
            continue;
        }
        if (link->elementIndex > position && nextNested < nested.size())
        {
            NumberDepths(*nested[nextNested++], counter);
            continue;
        }
        link->absoluteDepth = counter++;
        ++i;
    }
    for (; nextNested < nested.size(); ++nextNested)
        NumberDepths(*nested[nextNested], counter);
}
} // namespace CanvasManagerCpp

CanvasManager* GetCanvasManager()
{
    return CanvasManagerCpp::s_Manager;
}

void InitializeCanvasManager()
{
    using namespace CanvasManagerCpp;
    if (s_Manager != nullptr)
        return;
    // The manager has to exist before the steps are registered below; a repeated call returns
    // above and registers nothing twice.
    s_Manager = QUARN_NEW(CanvasManager, kMemRenderer);
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kEarlyUpdateUpdateCanvasRectTransform] = &UpdateRectTransformsStep;
    table.callbacks[kPostLateUpdateUpdateCanvasRectTransform] = &UpdateRectTransformsStep;
    table.hooks.canvasUpdatePre = &PlaceCameraCanvasesStep;
    table.hooks.canvasUpdate = &UpdateCanvasesStep;
    table.hooks.canvasRenderDisplay = &RenderDisplayStep;
    table.hooks.canvasEmitGeometry = &EmitGeometryStep;
    GetCameraRenderCallbacks().customRender.Register(&CustomRenderStep);
    CreateCanvasBatchRendererPool();
}

void CleanupCanvasManager()
{
    using namespace CanvasManagerCpp;
    // The loop entries and the camera callback go before the manager is deleted, so no step
    // remains registered for an object that is gone.
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kEarlyUpdateUpdateCanvasRectTransform] = nullptr;
    table.callbacks[kPostLateUpdateUpdateCanvasRectTransform] = nullptr;
    table.hooks.canvasUpdatePre = nullptr;
    table.hooks.canvasUpdate = nullptr;
    table.hooks.canvasRenderDisplay = nullptr;
    table.hooks.canvasEmitGeometry = nullptr;
    GetCameraRenderCallbacks().customRender.Unregister(&CustomRenderStep);
    DestroyCanvasBatchRendererPool();
    QUARN_DELETE(s_Manager, kMemRenderer);
    s_Manager = nullptr;
}

CanvasManager::CanvasManager() : m_Canvases(kMemRenderer) {}

CanvasManager::~CanvasManager() = default;

bool CanvasManager::IsListed(const Canvas& canvas) const
{
    return std::find(m_Canvases.begin(), m_Canvases.end(), &canvas) != m_Canvases.end();
}

void CanvasManager::AddCanvas(Canvas& canvas)
{
    if (IsListed(canvas))
        return;
    if (canvas.GetEffectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay)
    {
        m_Canvases.push_back(&canvas);
        return;
    }
    const int32_t order = canvas.GetSortingOrder();
    // Equal orders do not stop the search, so a newcomer goes after its equals: adding order 5 to
    // overlays of 0, 5 and 10 gives 0, 5, 5, 10, with the new one third.
    auto at = std::find_if(m_Canvases.begin(), m_Canvases.end(),
                           [order](Canvas* listed) { return listed->GetSortingOrder() > order; });
    m_Canvases.insert(at, &canvas);
}

void CanvasManager::RemoveCanvas(Canvas& canvas)
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    if (it == m_Canvases.end())
        return;
    m_Canvases.erase(it);
    // The set is keyed by the canvas's address, so it must go with the canvas; a later canvas at
    // the same address would otherwise inherit its renderers.
    m_DirtyRenderers.erase(&canvas);
}

bool CanvasManager::CompareCanvases(Canvas* a, Canvas* b)
{
    // Each test decides only when the values differ, and otherwise falls through to the next. A
    // canvas compared with itself gives false at the end, as std::sort requires. Plane distance
    // 100 comes before 10, and sorting order 1 before 2.
    const CanvasRenderMode ma = a->GetEffectiveRenderMode();
    const CanvasRenderMode mb = b->GetEffectiveRenderMode();
    if (ma != mb)
        return ma < mb;
    if (ma == CanvasRenderMode::ScreenSpaceCamera && a->GetPlaneDistance() != b->GetPlaneDistance())
        return a->GetPlaneDistance() > b->GetPlaneDistance();
    if (ma == CanvasRenderMode::ScreenSpaceOverlay && a->GetSortingOrder() != b->GetSortingOrder())
        return a->GetSortingOrder() < b->GetSortingOrder();
    return a->GetInstanceID() < b->GetInstanceID();
}

void CanvasManager::SortCanvases()
{
    std::sort(m_Canvases.begin(), m_Canvases.end(), &CanvasManager::CompareCanvases);
}

int32_t CanvasManager::GetCanvasRenderOrder(const Canvas& canvas) const
{
    auto it = std::find(m_Canvases.begin(), m_Canvases.end(), &canvas);
    return static_cast<int32_t>(it - m_Canvases.begin());
}

void CanvasManager::AddDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr || canvas->GetGameObjectPtr() == nullptr || !canvas->GetGameObject().IsActive())
        return;
    // Creates the canvas's set on first use; a renderer reported several times is held once.
    m_DirtyRenderers[canvas].insert(&renderer);
}

void CanvasManager::RemoveDirtyRenderer(Canvas* canvas, CanvasRenderer& renderer)
{
    if (canvas == nullptr)
        return;
    auto it = m_DirtyRenderers.find(canvas);
    if (it != m_DirtyRenderers.end())
        it->second.erase(&renderer);
}

void CanvasManager::RemoveDirtyRendererSet(Canvas* canvas)
{
    if (canvas != nullptr)
        m_DirtyRenderers.erase(canvas);
}

bool CanvasManager::IsDirty(Canvas* canvas, const CanvasRenderer& renderer) const
{
    auto it = m_DirtyRenderers.find(canvas);
    // The cast only matches the set's key type; the lookup does not change the renderer.
    return it != m_DirtyRenderers.end() && it->second.count(const_cast<CanvasRenderer*>(&renderer)) != 0;
}

void CanvasManager::SyncDirtyRenderers(Canvas& canvas, JobFence& batchFence)
{
    auto it = m_DirtyRenderers.find(&canvas);
    if (it == m_DirtyRenderers.end())
        return;
    // Taken out first: a renderer that keeps its bits (inactive) waits outside the set until it notifies again.
    std::set<CanvasRenderer*> renderers;
    // The entry stays in the map with an empty set, so a renderer that reports itself again during
    // the loop goes into that set and waits for the next sync, without disturbing this iteration.
    renderers.swap(it->second);
    for (CanvasRenderer* renderer : renderers)
        renderer->SyncDirtyState(batchFence);
}

void CanvasManager::UpdateCanvasRectTransforms()
{
    // Iterates over a copy, so a canvas that is listed or removed during these calls cannot
    // invalidate the loop.
    dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
        canvas->UpdateCanvasRectTransform(false);
}

void CanvasManager::PlaceCameraCanvases()
{
    dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
    {
        if (canvas->GetEffectiveRenderMode() == CanvasRenderMode::ScreenSpaceCamera)
            canvas->PlaceCanvasInFrontOfCamera();
    }
}

void CanvasManager::RebuildElementOrder(Canvas& canvas)
{
    // Pending sibling changes are handled before the flags are read, so that any flag they raise
    // takes effect in this call.
    Canvas::ProcessCanvasSiblingChanges();
    CanvasRenderData& data = canvas.GetRenderData();
    if ((data.changeFlags & CanvasChange::kRebuildOrder) != 0)
    {
        ReleaseAllLinks(data, canvas.GetBatchFence());
        // Back to -1, the value LinkSubtree takes as not met yet; with an old index left in place,
        // a nested canvas would get no placeholder.
        for (Canvas* nested : canvas.GetNestedCanvases())
            nested->SetNestedOrderIndex(-1);
        int32_t counter = 0;
        if (Transform* transform = canvas.GetGameObject().QueryTransform())
            CanvasManagerCpp::LinkSubtree(canvas, *transform, counter);
        // Has to come between the walk and the numbering: NumberDepths pairs gaps with nested
        // canvases purely by list position.
        canvas.SortNestedCanvases();
        int32_t depth = 0;
        // Numbers the whole tree from the sorting canvas, not just this one, because an element
        // added here shifts the depth of everything drawn after it.
        CanvasManagerCpp::NumberDepths(canvas.GetSortingCanvas(), depth);
        data.changeFlags = static_cast<uint16_t>((data.changeFlags & ~CanvasChange::kRebuildOrder) | CanvasChange::kRebuildBatches);
    }
}

void CanvasManager::UpdateCanvases()
{
    if (UIScriptingClasses* classes = GetUIScriptingClasses(); classes != nullptr && classes->canvasSendWillRenderCanvases != nullptr)
        Scripting::QuarnEngine::CanvasProxy::SendWillRenderCanvases();
    // Queued changes are applied after the script event, which may cause more of them, and before
    // UpdateBatches uses their results.
    Canvas::ProcessCanvasTransformChanges();
    CanvasRenderer::ProcessRendererSiblingChanges();
    CanvasRenderer::ProcessRendererTransformChanges();
    // Copied after the event, so canvases that scripts list or remove during it are already
    // accounted for.
    dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
        UpdateBatches(*canvas, false);
}

void CanvasManager::RenderOverlays(int32_t display)
{
    const ProfilerMarker& marker = GetCanvasMarker(CanvasMarker::RenderingRenderOverlays);
    ProfilerMarkerScope scope(marker);
    GfxProfileScope deviceScope(GetGfxDevice(), marker);
    bool prepared = false;
    // Copied: a canvas's draw may not change the list, but a script's destroy during the frame could.
    const dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
    {
        if (canvas->GetTargetDisplay() != display || canvas->GetEffectiveRenderMode() != CanvasRenderMode::ScreenSpaceOverlay)
            continue;
        // Runs for the first matching canvas only; a second stencil clear would wipe what earlier
        // canvases wrote.
        if (!prepared)
            PrepareOverlayRendering(display);
        prepared = true;
        RenderOverlay(*canvas);
    }
}

void CanvasManager::EmitGeometryForCameras(const dynamic_array<int32_t>& cameraIDs, int32_t display)
{
    using namespace CanvasManagerCpp;
    // Camera and overlay drawing share this one global value, so each path sets its own before it
    // starts.
    SetGUIZTestMode(UIShaderNames::kCameraZTest);
    // Passed by reference through all canvases and cameras, so the order numbers keep rising
    // across them; the first batch gets 1.
    uint16_t counter = 0;
    dynamic_array<Camera*> cameras(kMemTempAlloc);
    // IDs of destroyed objects or of objects that are not cameras drop out here, once, rather than
    // for each canvas.
    for (int32_t id : cameraIDs)
        if (Camera* camera = DynamicObjectCast<Camera>(FindLiveObject(id)))
            cameras.push_back(camera);
    const dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
    {
        const CanvasRenderMode mode = canvas->GetEffectiveRenderMode();
        if (mode == CanvasRenderMode::ScreenSpaceOverlay)
            continue;
        for (Camera* camera : cameras)
        {
            const int32_t target = camera->GetTargetDisplay();
            if (IsDisplayActive(target) && (display == -1 || display == target) &&
                CanvasDrawsForCamera(*canvas, mode, *camera))
                CreateIntermediateRenderers(*canvas, camera, counter, false);
        }
    }
}

void CanvasManager::EmitGeometryForCamera(Camera& camera)
{
    using namespace CanvasManagerCpp;
    SetGUIZTestMode(UIShaderNames::kCameraZTest);
    uint16_t counter = 0;
    const dynamic_array<Canvas*> canvases(m_Canvases);
    for (Canvas* canvas : canvases)
    {
        const CanvasRenderMode mode = canvas->GetEffectiveRenderMode();
        // The final true skips the enabled and active test in CreateIntermediateRenderers.
        if (mode != CanvasRenderMode::ScreenSpaceOverlay && CanvasDrawsForCamera(*canvas, mode, camera))
            CreateIntermediateRenderers(*canvas, &camera, counter, true);
    }
}

void CanvasManager::PrepareOverlayRendering(int32_t display)
{
    GfxDevice& device = GetGfxDevice();
    // Only the stencil flag is given, so the colour and depth arguments have no effect.
    device.Clear(kGfxClearStencil, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    const Vector2f size = GetCanvasDisplayRenderingSize(display);
    device.SetViewport(RectToPixelRect(Rectf(0.0f, 0.0f, size.x, size.y)));
    // Carries the size and one plus its reciprocal: 800 by 600 gives (800, 600, 1.00125, 1.00167).
    // Both sizes are divisors and must not be zero.
    device.SetBuiltinParamVector(kShaderVecScreenParams,
                                 Vector4f(size.x, size.y, 1.0f + 1.0f / size.x, 1.0f + 1.0f / size.y));
    SetGUIZTestMode(UIShaderNames::kOverlayZTest);
}

void SetGUIZTestMode(float compare)
{
    // The name is resolved on the first call and the ID kept for later ones. Without a pass
    // context, nothing is set.
    static const int32_t id = FastPropertyName::ToID(UIShaderNames::kGUIZTestMode);
    if (ShaderPassContext* context = GetShaderPassContext())
        context->properties.SetFloat(id, 0, compare);
}

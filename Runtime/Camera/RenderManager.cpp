/*
 * Keeps the cameras as instance IDs in two depth-ordered lists, split by whether they draw to an
 * off-screen target, and renders each list stack by stack. Additions and removals that arrive
 * while m_InsideCameraLoop is set are queued, and EndCameraLoop applies them. The off-screen loop
 * has to run first in a frame, because it notes the cameras it rendered and the on-screen loop
 * skips those. When a render pipeline is in use, the chosen cameras go to it and the built-in loop
 * is left out. Projectors and an intrusive ring of render-object callbacks are kept here too.
 */
#include "Runtime/Camera/RenderManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStack.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/ScriptableRenderLoop/ScriptableRenderContext.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>

namespace RenderManagerCpp
{
// Null until CreateRenderManager and again after DestroyRenderManager, so users of
// GetRenderManagerPtr must allow for null.
RenderManager* s_Instance = nullptr;

// The lists hold IDs instead of pointers, so a camera that is gone shows up as null here and not
// as a dangling pointer.
Camera* Resolve(int32_t instanceID)
{
    return DynamicObjectCast<Camera>(InstanceIDToObject(instanceID));
}

// Removes every occurrence, keeps the order of the rest and does nothing when the ID is absent.
void EraseAll(dynamic_array<int32_t>& list, int32_t instanceID)
{
    list.erase(std::remove(list.begin(), list.end(), instanceID), list.end());
}
} // namespace RenderManagerCpp

RenderManager::RenderManager()
    : m_OnScreen(kMemRenderer), m_OffScreen(kMemRenderer), m_PendingAdditions(kMemRenderer),
      m_PendingRemovals(kMemRenderer), m_RenderedOffScreen(kMemRenderer)
{
    // The list head is a sentinel in a ring. Linked to itself it means empty, which spares the
    // insert and remove code any null checks on neighbours.
    m_RenderObjectCallbacks.previous = m_RenderObjectCallbacks.next = &m_RenderObjectCallbacks;
}

void RenderManager::AddCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    if (m_InsideCameraLoop)
    {
        // The latest request wins: an addition cancels a removal queued earlier in the loop, and
        // RemoveCamera does the reverse, so an ID never waits in both queues.
        RenderManagerCpp::EraseAll(m_PendingRemovals, id);
        m_PendingAdditions.push_back(id);
        return;
    }
    AddNow(camera);
}

// Also serves to move a camera that is already listed, for instance after its target changed. Its
// place follows from its depth at this moment.
void RenderManager::AddNow(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    // Erased from both lists first, since the camera may be in the other one and must not end up
    // listed twice.
    RenderManagerCpp::EraseAll(m_OnScreen, id);
    RenderManagerCpp::EraseAll(m_OffScreen, id);
    RenderManagerCpp::EraseAll(m_PendingAdditions, id);
    RenderManagerCpp::EraseAll(m_PendingRemovals, id);
    dynamic_array<int32_t>& list = camera.HasOffScreenTarget() ? m_OffScreen : m_OnScreen;
    // After every camera of the same depth: ties keep the order of addition.
    size_t at = list.size();
    for (size_t i = 0; i < list.size(); ++i)
    {
        Camera* listed = RenderManagerCpp::Resolve(list[i]);
        // The strict comparison puts ties last: adding depth 1 to depths 0, 1, 1, 2 inserts at
        // index 3. IDs that no longer resolve are stepped over.
        if (listed != nullptr && listed->GetDepth() > camera.GetDepth())
        {
            at = i;
            break;
        }
    }
    list.insert(list.begin() + at, id);
    Camera::NoteStackInputsChanged();
}

void RenderManager::RemoveCamera(Camera& camera)
{
    const int32_t id = camera.GetInstanceID();
    RenderManagerCpp::EraseAll(m_PendingAdditions, id);
    RenderManagerCpp::EraseAll(m_PendingRemovals, id);
    if (m_InsideCameraLoop)
    {
        // The ID stays in its list until the loop ends, so the list is not changed under the
        // running walk.
        m_PendingRemovals.push_back(id);
        return;
    }
    RemoveNow(id);
}

void RenderManager::RemoveNow(int32_t instanceID)
{
    RenderManagerCpp::EraseAll(m_OnScreen, instanceID);
    RenderManagerCpp::EraseAll(m_OffScreen, instanceID);
    Camera::NoteStackInputsChanged();
    GetIntermediateRendererManager().RemoveCamera(instanceID);
    // Falls back to the first on-screen camera, or to 0 for none. During a loop the current camera
    // is the loop's to set, so it is left alone.
    if (m_CurrentCamera == instanceID && !m_InsideCameraLoop)
        m_CurrentCamera = m_OnScreen.empty() ? 0 : m_OnScreen[0];
}

Camera* RenderManager::GetCurrentCamera() const
{
    return m_CurrentCamera != 0 ? RenderManagerCpp::Resolve(m_CurrentCamera) : nullptr;
}

void RenderManager::SetCurrentCamera(Camera* camera)
{
    m_CurrentCamera = camera != nullptr ? camera->GetInstanceID() : 0;
}

// Replaces the contents of out, on-screen cameras first, and returns the count.
size_t RenderManager::GetAllCameras(dynamic_array<Camera*>& out) const
{
    out.clear();
    for (int32_t id : m_OnScreen)
        out.push_back(RenderManagerCpp::Resolve(id));
    for (int32_t id : m_OffScreen)
        out.push_back(RenderManagerCpp::Resolve(id));
    return out.size();
}

void RenderManager::ResetAspectOfOnScreenCameras()
{
    for (int32_t id : m_OnScreen)
        if (Camera* camera = RenderManagerCpp::Resolve(id); camera != nullptr && camera->IsAspectImplicit())
            camera->ResetAspect();
}

void RenderManager::EndCameraLoop()
{
    // Cleared before the queues are applied, because RemoveNow replaces a removed current camera
    // only when the flag is off.
    m_InsideCameraLoop = false;
    dynamic_array<int32_t> removals(kMemTempAlloc);
    removals.swap(m_PendingRemovals);
    for (int32_t id : removals)
        RemoveNow(id);
    dynamic_array<int32_t> additions(kMemTempAlloc);
    // Swapped out before the walk: AddNow erases from m_PendingAdditions, which would shift the
    // entries under the iteration.
    additions.swap(m_PendingAdditions);
    for (int32_t id : additions)
        if (Camera* camera = RenderManagerCpp::Resolve(id))
            AddNow(*camera);
}

void RenderManager::RenderCameras(int32_t display, CameraImageEffectsCallback beforeImageEffects,
                                  CameraImageEffectsCallback afterImageEffects)
{
    RenderCameraList(m_OnScreen, true, display, beforeImageEffects, afterImageEffects);
}

void RenderManager::RenderOffscreenCameras()
{
    // The frame's first loop.
    m_RenderedOffScreen.clear();
    RenderCameraList(m_OffScreen, false, 0, nullptr, nullptr);
}

// Shared by both loops. The display is compared only for on-screen cameras, so the 0 passed by the
// off-screen loop selects nothing.
void RenderManager::RenderCameraList(const dynamic_array<int32_t>& cameras, bool onScreen, int32_t display,
                                     CameraImageEffectsCallback beforeImageEffects,
                                     CameraImageEffectsCallback afterImageEffects)
{
    if (ScriptableRenderContext::ShouldUseRenderPipeline())
    {
        // The pipeline's script code renders the cameras; the built-in loops stay out.
        dynamic_array<Camera*> chosen(kMemTempAlloc);
        for (int32_t id : cameras)
            if (Camera* camera = RenderManagerCpp::Resolve(id);
                camera != nullptr && camera->GetEnabled() && (!onScreen || display == camera->GetTargetDisplay()))
                chosen.push_back(camera);
        ScriptableRenderContext context;
        context.ExtractAndExecuteRenderPipeline(chosen.data(), chosen.size(), nullptr, 0);
        return;
    }
    // A loop started from within another's callbacks groups its own cameras: the kept stacks are
    // the outer loop's to walk.
    dynamic_array<CameraStack> nested(kMemTempAlloc);
    const bool isNested = m_StackLoopDepth > 0;
    if (isNested)
        FindCameraStacks(cameras, nested);
    KeptCameraStacks& kept = onScreen ? m_OnScreenStacks : m_OffScreenStacks;
    const dynamic_array<CameraStack>& stacks = isNested ? nested : kept.Get(cameras);
    // Marks a loop as running for any started from its callbacks. Each increment is paired with
    // the decrement after the walk.
    ++m_StackLoopDepth;
    m_InsideCameraLoop = true;
    ShaderPassContext* passContext = GetShaderPassContext();
    bool firstStack = true;
    CameraStackRenderingState state;
    for (const CameraStack& stack : stacks)
    {
        m_CurrentStackState = &state;
        state.InitForStack(stack, firstStack);
        firstStack = false;
        for (int32_t id : stack.cameras)
        {
            Camera* camera = RenderManagerCpp::Resolve(id);
            // Checked for each camera in turn, since callbacks of the cameras before it may have
            // destroyed or disabled it.
            if (camera == nullptr || !camera->GetEnabled() || (onScreen && display != camera->GetTargetDisplay()))
                continue;
            // A camera whose target went in the off-screen loop (from its own post-render call) is on
            // screen now, but it has rendered this frame.
            if (onScreen && std::find(m_RenderedOffScreen.begin(), m_RenderedOffScreen.end(), id) !=
                                m_RenderedOffScreen.end())
                continue;
            // Recorded before rendering, so a camera that drops its target in its own callbacks is
            // already known when the on-screen loop meets it.
            if (!onScreen)
                m_RenderedOffScreen.push_back(id);
            ProfilerMarkerScope marker(GetCameraRenderMarker());
            state.SetCurrentCamera(camera);
            SetCurrentCamera(camera);
            CullResults results;
            camera->Cull(results, 0);
            // Asked again because the camera may have been disabled during Cull. It is then not
            // rendered, but its intermediate renderers are still cleared below.
            if (camera->GetEnabled())
            {
                camera->UpdateVelocity();
                camera->Render(results, passContext, nullptr, CameraRenderFlags::kSetViewport,
                               Camera::DefaultPerformRenderFunction::Instance(),
                               onScreen ? beforeImageEffects : nullptr, onScreen ? afterImageEffects : nullptr);
            }
            GetIntermediateRendererManager().ClearList(id, 0);
            SetCurrentCamera(nullptr);
        }
        // The intermediate goes back to the pool: the stack's final target is bound in its place
        // (the last camera copied the intermediate there).
        RenderTexture* intermediate = state.intermediate.GetEye(state.eyeIndex);
        // Must come before ReleaseTextures, or the active target would be a texture already handed
        // back. Any other active target is left as it is.
        if (intermediate != nullptr && RenderTexture::GetActive() == intermediate)
            RenderTexture::SetActive(state.GetCurrentFinalTarget());
        state.FinishStereoStack();
        state.ReleaseTextures();
        m_CurrentStackState = nullptr;
    }
    --m_StackLoopDepth;
    EndCameraLoop();
}

// Disabled cameras do not count, and the search stops at the first match.
bool RenderManager::AnyCameraWantsMotionVectors() const
{
    for (const dynamic_array<int32_t>* list : {&m_OnScreen, &m_OffScreen})
        for (int32_t id : *list)
            if (Camera* camera = RenderManagerCpp::Resolve(id);
                camera != nullptr && camera->GetEnabled() && (camera->GetDepthTextureMode() & kCameraMotionVectors) != 0)
                return true;
    return false;
}

// Disabled cameras are updated as well, unlike in the check above.
void RenderManager::UpdateCameraMotionVectorMatrices()
{
    for (const dynamic_array<int32_t>* list : {&m_OnScreen, &m_OffScreen})
        for (int32_t id : *list)
            if (Camera* camera = RenderManagerCpp::Resolve(id))
                camera->UpdatePreviousViewProjectionMatrix();
}

void RenderManager::EndOfFrameCleanup()
{
    m_RenderedOffScreen.clear();
    GetIntermediateRendererManager().ClearAll();
    // Without a graphics device there is no sync point to run, and the two clears above are
    // enough.
    if (IsGfxDevice())
        ExecuteGeometryJobsAtSyncPoint(GeometryJobSyncPoint::EndOfFrame);
}

void RenderManager::AddProjector(Projector* projector, int32_t queue)
{
    m_Projectors.emplace(queue, projector);
}

void RenderManager::RemoveProjector(Projector* projector)
{
    // The map is keyed by queue while the caller has only the pointer, so all entries are
    // searched. Going on from the iterator that erase returns keeps the walk valid.
    for (auto it = m_Projectors.begin(); it != m_Projectors.end();)
        it = it->second == projector ? m_Projectors.erase(it) : std::next(it);
}

// Links the caller's node itself at the tail, without a copy. The node must therefore stay alive
// until it is removed. Adding a listed node again changes nothing.
void RenderManager::AddRenderObjectCallback(RenderObjectCallbackNode& node)
{
    if (node.IsListed())
        return;
    node.previous = m_RenderObjectCallbacks.previous;
    node.next = &m_RenderObjectCallbacks;
    m_RenderObjectCallbacks.previous->next = &node;
    m_RenderObjectCallbacks.previous = &node;
}

void RenderManager::RemoveRenderObjectCallback(RenderObjectCallbackNode& node)
{
    if (!node.IsListed())
        return;
    node.previous->next = node.next;
    node.next->previous = node.previous;
    // Null links mark the node as unlisted, so it can be added again and a second removal does
    // nothing.
    node.previous = node.next = nullptr;
}

size_t RenderManager::GetRenderObjectCallbackCount() const
{
    size_t count = 0;
    for (const RenderObjectCallbackNode* node = m_RenderObjectCallbacks.next; node != &m_RenderObjectCallbacks;
         node = node->next)
        ++count;
    return count;
}

void RenderManager::InvokeRenderObjectCallbacks()
{
    // Needed beyond saving time: with an empty ring, local would copy links that point at the
    // sentinel, and the loop below would treat the sentinel as a node.
    if (m_RenderObjectCallbacks.next == &m_RenderObjectCallbacks)
        return;
    // Moved aside: the walk takes each node back into the manager's list before its callback runs.
    RenderObjectCallbackNode local;
    local.next = m_RenderObjectCallbacks.next;
    local.previous = m_RenderObjectCallbacks.previous;
    local.next->previous = &local;
    local.previous->next = &local;
    m_RenderObjectCallbacks.previous = m_RenderObjectCallbacks.next = &m_RenderObjectCallbacks;
    // Ends even if callbacks add nodes, because those join the manager's ring and wait for the
    // next call. A callback may also remove a node still to come: with A, B, C, if A removes B,
    // local leads straight on to C.
    while (local.next != &local)
    {
        RenderObjectCallbackNode& node = *local.next;
        node.previous->next = node.next;
        node.next->previous = node.previous;
        node.previous = node.next = nullptr;
        AddRenderObjectCallback(node);
        Behaviour* behaviour = node.behaviour;
        // A node that is skipped here stays listed for later calls. Nothing reads the node after
        // its callback returns, so the callback may remove it.
        if (behaviour != nullptr && node.callback != nullptr && behaviour->GetGameObjectPtr() != nullptr &&
            behaviour->GetGameObject().IsActive())
            node.callback(*behaviour);
    }
}

RenderManager* GetRenderManagerPtr()
{
    return RenderManagerCpp::s_Instance;
}

void CreateRenderManager()
{
    // A second call keeps the existing manager.
    if (RenderManagerCpp::s_Instance == nullptr)
        RenderManagerCpp::s_Instance = QUARN_NEW(RenderManager, kMemRenderer);
}

void DestroyRenderManager()
{
    QUARN_DELETE(RenderManagerCpp::s_Instance, kMemRenderer);
    RenderManagerCpp::s_Instance = nullptr;
}

// Does nothing when no manager exists, so callers need no check of their own.
void ResetAspectOfOnScreenCameras()
{
    if (RenderManager* manager = RenderManagerCpp::s_Instance)
        manager->ResetAspectOfOnScreenCameras();
}

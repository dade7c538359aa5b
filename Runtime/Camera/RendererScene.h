#pragma once
// The one registry of every renderer that takes part in culling: one SceneNode and one world-bounds
// box per renderer in two parallel arrays (and a visibility byte each), handed to culling as cull
// lists 0 (static: the nodes the occlusion data knows) and 1 (dynamic: all others). The scene also
// turns each camera's visible lists into "OnBecameVisible" and, at the end of the frame, into
// "OnBecameInvisible". Everything here runs on the main thread, and culling jobs read the arrays only
// while the main thread waits for them.
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;

class RendererScene
{
public:
    RendererScene();
    ~RendererScene();
    RendererScene(const RendererScene&) = delete;
    RendererScene& operator=(const RendererScene&) = delete;

    // The new node index (its node and bounds made from the renderer), or -1 when the addition was
    // queued (the renderer's handle stays -1).
    int32_t AddRenderer(BaseRenderer& renderer);
    // The renderer the node held (null, logging "Invalid SceneHandle", for a handle outside the nodes);
    // the caller sets its handle to -1.
    BaseRenderer* RemoveRenderer(int32_t handle);
    // The renderer's own removal path while its addition is still queued (its handle is -1).
    void CancelPendingAdd(BaseRenderer& renderer);
    // Raises (true) or lowers (false) both lock counters (add/remove and the intermediate renderers')
    // by one; calls must balance. While the add/remove
    // lock is raised (around script messages sent during culling and rendering) additions and removals
    // are queued and applied later, so indices held by cull results stay valid. The lock is a nesting
    // counter, not a mutex: everything runs on the main thread.
    void SetPreventAddRemove(bool prevent);
    bool IsPreventingAddRemove() const { return m_PreventAddRemove != 0; }

    // Marks the nodes of one camera's visible lists 0 and 1 and sends "OnBecameVisible" to the
    // renderers seen for the first time this frame.
    void NotifyVisible(const CullingOutput& output);
    // The end-of-frame step: "OnBecameInvisible" to the renderers seen last frame and not this one,
    // then the frame's visibility moves to "previous" and the queued changes are applied.
    void NotifyInvisible();
    void ApplyPendingAddRemove();
    // Also rebuilds the static part when the occlusion data changed.
    void ApplyPendingChanges();
    void ClearOcclusion();

    // Without occlusion data the static part is empty.
    size_t GetStaticRendererCount() const { return 0; }
    size_t GetDynamicRendererCount() const { return m_Nodes.size() - GetStaticRendererCount(); }
    size_t GetNodeCount() const { return m_Nodes.size(); }
    SceneNode* GetStaticNodes() { return m_Nodes.data(); }
    AABB* GetStaticBounds() { return m_Bounds.data(); }
    SceneNode* GetDynamicNodes() { return m_Nodes.data() + GetStaticRendererCount(); }
    AABB* GetDynamicBounds() { return m_Bounds.data() + GetStaticRendererCount(); }
    SceneNode& GetNode(int32_t handle) { return m_Nodes[handle]; }
    AABB& GetBounds(int32_t handle) { return m_Bounds[handle]; }
    uint8_t GetVisibilityFlags(int32_t handle) const { return m_VisibilityFlags[handle]; }
    // Cull list 2: the scene-wide intermediate renderers.
    RendererCullList GetIntermediateCullList() const { return m_SceneIntermediateRenderers.GetCullList(); }
    IntermediateRenderers& GetIntermediateRenderers() { return m_SceneIntermediateRenderers; }
    size_t GetPendingAddCount() const { return m_PendingAddRenderers.size(); }
    size_t GetPendingRemoveCount() const { return m_PendingRemoveHandles.size(); }

private:
    struct PendingAdd
    {
        BaseRenderer* renderer;
        bool add;
    };

    void RemoveNow(int32_t handle);

    // Scene-wide intermediate renderers (cull list 2); their lock is raised with m_PreventAddRemove.
    IntermediateRenderers m_SceneIntermediateRenderers;
    dynamic_array<PendingAdd> m_PendingAddRenderers;
    dynamic_array<int32_t> m_PendingRemoveHandles;
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    // Bit 0 visible to a camera this frame, bit 1 visible the previous frame, bit 2 became-visible sent.
    dynamic_array<uint8_t> m_VisibilityFlags;
    // No occlusion-culling module exists on this host: the data and gate stay null, the static count
    // is 0 and the static part is never rebuilt.
    void* m_OcclusionGate = nullptr;
    void* m_OcclusionData = nullptr;
    int32_t m_PreventAddRemove = 0;
    bool m_OcclusionDirty = false;
};

// The process-wide scene, made by the camera class's start-up; GetRendererScene requires it.
RendererScene& GetRendererScene();
RendererScene* GetRendererScenePtr();
void CreateRendererScene();
void DestroyRendererScene();

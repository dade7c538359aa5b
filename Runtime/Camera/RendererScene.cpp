/*
 * Holds the nodes, bounds and visibility bytes of the registered renderers in three arrays that
 * share one index, the renderer's handle. While the add/remove lock is raised, additions and
 * removals only go into queues, and ApplyPendingAddRemove carries them out once the lock is down.
 * NotifyVisible runs for each camera's culling output and marks what was seen; NotifyInvisible
 * then closes the frame, turning this frame's marks into the previous frame's and applying the
 * queues. A handle can change when another renderer is removed, because the last node moves into
 * the gap.
 */
#include "Runtime/Camera/RendererScene.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>

namespace RendererSceneCpp
{
RendererScene* s_Scene = nullptr;

constexpr uint8_t kVisibleThisFrame = 1;
constexpr uint8_t kVisiblePreviousFrame = 2;
constexpr uint8_t kBecameVisibleSent = 4;

// A node whose removal waits for the apply step is skipped: its renderer had its became-invisible
// call from its own removal path and may be gone before the apply step.
bool IsNotifiable(const SceneNode& node)
{
    return node.renderer != nullptr && (node.flags & SceneNodeFlags::kDisabled) == 0;
}
} // namespace RendererSceneCpp

RendererScene::RendererScene()
    : m_SceneIntermediateRenderers(kMemRenderer), m_PendingAddRenderers(kMemRenderer), m_PendingRemoveHandles(kMemRenderer), m_Nodes(kMemRenderer),
      m_Bounds(kMemRenderer), m_VisibilityFlags(kMemRenderer)
{
}

RendererScene::~RendererScene()
{
    // The renderers' destructors still reach this scene, so they go while every member is alive.
    m_SceneIntermediateRenderers.Clear(0);
    ClearOcclusion();
    for (const SceneNode& node : m_Nodes)
        if (node.renderer != nullptr)
            node.renderer->SetSceneHandle(-1);
}

int32_t RendererScene::AddRenderer(BaseRenderer& renderer)
{
    if (m_PreventAddRemove == 0)
    {
        m_Nodes.push_back(renderer.MakeSceneNode(0));
        m_Bounds.push_back(renderer.GetWorldBounds());
        m_VisibilityFlags.push_back(0);
        return static_cast<int32_t>(m_Nodes.size() - 1);
    }

    PendingAdd* entry = nullptr;
    for (PendingAdd& pending : m_PendingAddRenderers)
        if (pending.renderer == &renderer)
            entry = &pending;
    // One entry per renderer: a repeated request reuses the entry found, so the renderer is not
    // added twice.
    if (entry == nullptr)
    {
        m_PendingAddRenderers.push_back(PendingAdd{&renderer, false});
        entry = &m_PendingAddRenderers.back();
    }
    // True means the entry is added before the queued removals, false means after them.
    entry->add = true;
    // A renderer whose node waits for removal is added again only after the removals.
    for (int32_t handle : m_PendingRemoveHandles)
        if (m_Nodes[handle].renderer == &renderer)
            entry->add = false;
    return -1;
}

BaseRenderer* RendererScene::RemoveRenderer(int32_t handle)
{
    QUARN_FAIL_RETURN_IF(handle < 0 || static_cast<size_t>(handle) >= m_Nodes.size(), nullptr, "Invalid SceneHandle");
    BaseRenderer* renderer = m_Nodes[handle].renderer;
    if (m_PreventAddRemove != 0)
    {
        // An addition queued for the same renderer is dropped, so the latest request wins.
        for (PendingAdd& pending : m_PendingAddRenderers)
            if (pending.renderer != nullptr && pending.renderer->GetSceneHandle() == handle)
                pending.renderer = nullptr;
        m_Nodes[handle].flags |= SceneNodeFlags::kDisabled;
        // A handle may be queued only once: a second RemoveNow on it would take out whichever node
        // had moved into the slot.
        if (std::find(m_PendingRemoveHandles.begin(), m_PendingRemoveHandles.end(), handle) ==
            m_PendingRemoveHandles.end())
            m_PendingRemoveHandles.push_back(handle);
        return renderer;
    }
    RemoveNow(handle);
    return renderer;
}

void RendererScene::RemoveNow(int32_t handle)
{
    // With a static count of 0, every removal takes the swap path below.
    if (static_cast<size_t>(handle) < GetStaticRendererCount())
    {
        // Static nodes keep their place: the occlusion data refers to them by index.
        m_Nodes[handle].renderer = nullptr;
        m_VisibilityFlags[handle] = 0;
        return;
    }
    // The last node fills the gap and its renderer learns the new handle. Removing handle 1 of
    // five nodes moves node 4 to slot 1 and leaves four; removing the last node only shortens the
    // arrays.
    const size_t last = m_Nodes.size() - 1;
    if (static_cast<size_t>(handle) != last)
    {
        m_Nodes[handle] = m_Nodes[last];
        m_Bounds[handle] = m_Bounds[last];
        m_VisibilityFlags[handle] = m_VisibilityFlags[last];
        if (m_Nodes[handle].renderer != nullptr)
            m_Nodes[handle].renderer->SetSceneHandle(handle);
    }
    m_Nodes.pop_back();
    m_Bounds.pop_back();
    m_VisibilityFlags.pop_back();
}

void RendererScene::CancelPendingAdd(BaseRenderer& renderer)
{
    // Entries are set to null rather than erased. The apply step skips them, but
    // GetPendingAddCount still counts them until then.
    for (PendingAdd& pending : m_PendingAddRenderers)
        if (pending.renderer == &renderer)
            pending.renderer = nullptr;
}

void RendererScene::SetPreventAddRemove(bool prevent)
{
    const int32_t step = prevent ? 1 : -1;
    // Lowering the lock does not apply the queues; that waits for NotifyInvisible,
    // ApplyPendingChanges or a direct ApplyPendingAddRemove.
    m_PreventAddRemove += step;
    m_SceneIntermediateRenderers.RaiseLock(step);
    QUARN_ASSERT(m_PreventAddRemove >= 0 && m_SceneIntermediateRenderers.GetLock() >= 0);
}

void RendererScene::NotifyVisible(const CullingOutput& output)
{
    using namespace RendererSceneCpp;
    const size_t staticCount = GetStaticRendererCount();
    if (output.listCount > kCullListStaticRenderers)
    {
        const VisibleIndexList& list = output.visible[kCullListStaticRenderers];
        for (int32_t i = 0; i < list.size; ++i)
            m_VisibilityFlags[list.indices[i]] |= kVisibleThisFrame;
    }
    if (output.listCount > kCullListDynamicRenderers)
    {
        const VisibleIndexList& list = output.visible[kCullListDynamicRenderers];
        // Indices in this list count from the first dynamic node, so the static count is added to
        // reach the shared arrays.
        for (int32_t i = 0; i < list.size; ++i)
            m_VisibilityFlags[staticCount + list.indices[i]] |= kVisibleThisFrame;
    }
    // The renderers' callbacks may add or remove renderers; the lock keeps the arrays from
    // changing under this loop.
    SetPreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
    {
        // Only the exact value 1 is new: seen now, not last frame, not yet sent. It becomes 5
        // below, so a second camera that sees the node skips it, as it skips 3 for a node also
        // seen last frame.
        if (m_VisibilityFlags[i] != kVisibleThisFrame)
            continue;
        m_VisibilityFlags[i] |= kBecameVisibleSent;
        if (IsNotifiable(m_Nodes[i]))
            m_Nodes[i].renderer->RendererBecameVisible();
    }
    SetPreventAddRemove(false);
}

void RendererScene::NotifyInvisible()
{
    using namespace RendererSceneCpp;
    SetPreventAddRemove(true);
    for (size_t i = 0; i < m_Nodes.size(); ++i)
        if (m_VisibilityFlags[i] == kVisiblePreviousFrame && IsNotifiable(m_Nodes[i]))
            m_Nodes[i].renderer->RendererBecameInvisible();
    // This runs after all the calls because it overwrites the values they are chosen by. It also
    // drops the sent bit: 5 and 3 become 2, and 2 becomes 0.
    for (uint8_t& flags : m_VisibilityFlags)
        flags = (flags & kVisibleThisFrame) != 0 ? kVisiblePreviousFrame : 0;
    // The lock is lowered first, since the apply step returns early while it is raised. Under an
    // outer lock the changes stay queued.
    SetPreventAddRemove(false);
    ApplyPendingAddRemove();
}

void RendererScene::ApplyPendingAddRemove()
{
    if (m_PreventAddRemove != 0 || (m_PendingAddRenderers.empty() && m_PendingRemoveHandles.empty()))
        return;
    // Re-adding calls AddRenderer, which must not see the list it is walked from.
    dynamic_array<PendingAdd> adds(kMemRenderer);
    adds.swap(m_PendingAddRenderers);
    // These additions append at the end, so the queued removal handles still name the same nodes.
    for (const PendingAdd& pending : adds)
        if (pending.add && pending.renderer != nullptr)
            pending.renderer->AddToScene();

    // From the highest handle down, so a swap-removal never moves a node still to be removed.
    std::sort(m_PendingRemoveHandles.begin(), m_PendingRemoveHandles.end());
    // With five nodes and handles 1 and 4 queued, going upward would move node 4 into slot 1 and
    // leave handle 4 past the end.
    for (size_t i = m_PendingRemoveHandles.size(); i-- > 0;)
        RemoveNow(m_PendingRemoveHandles[i]);
    m_PendingRemoveHandles.clear();

    // These renderers still had an old node when they were queued again; it is gone now, so they
    // get a fresh one.
    for (const PendingAdd& pending : adds)
        if (!pending.add && pending.renderer != nullptr)
            pending.renderer->AddToScene();
}

void RendererScene::ApplyPendingChanges()
{
    ApplyPendingAddRemove();
    if (m_OcclusionDirty)
    {
        ClearOcclusion();
        m_OcclusionDirty = false;
    }
}

void RendererScene::ClearOcclusion()
{
    m_OcclusionData = nullptr;
    m_OcclusionGate = nullptr;
    for (SceneNode& node : m_Nodes)
        node.staticIndex = -1;
    for (size_t i = 0; i < m_Nodes.size();)
    {
        // The index stays put after a removal, because the node moved into this slot has to be
        // checked too.
        if (m_Nodes[i].renderer == nullptr)
            RemoveNow(static_cast<int32_t>(i));
        else
            ++i;
    }
}

RendererScene& GetRendererScene()
{
    QUARN_ASSERT(RendererSceneCpp::s_Scene != nullptr);
    return *RendererSceneCpp::s_Scene;
}

RendererScene* GetRendererScenePtr()
{
    return RendererSceneCpp::s_Scene;
}

void CreateRendererScene()
{
    if (RendererSceneCpp::s_Scene == nullptr)
        RendererSceneCpp::s_Scene = QUARN_NEW(RendererScene, kMemRenderer);
}

void DestroyRendererScene()
{
    if (RendererSceneCpp::s_Scene != nullptr)
        QUARN_DELETE(RendererSceneCpp::s_Scene, kMemRenderer);
    // Cleared only after the destructor, during which renderers may still look the scene up.
    RendererSceneCpp::s_Scene = nullptr;
}

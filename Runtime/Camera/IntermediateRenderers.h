#pragma once
// The lists of one-frame renderers as culling reads them: one scene node and one world-bounds box per
// renderer, index for index. The renderer scene holds the scene-wide list (cull list 2, drawn by
// every camera), whose lock is raised with the scene's add/remove lock while cameras send their
// messages; the manager holds one list per camera instance ID (cull list 3, drawn by that camera
// alone), cleared after the camera rendered. Both kinds are cleared by the player loop's two clear
// steps each frame. A list owns its renderers and deletes them when cleared.
//
// Threads: main thread only; culling jobs read the arrays while the main thread waits for them.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class IntermediateRenderer;

class IntermediateRenderers
{
public:
    explicit IntermediateRenderers(MemLabelId label = kMemRenderer);
    // Deletes every renderer still held.
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership. While the lock is raised the renderer is refused with an error and deleted
    // (false), so a refused renderer never outlives the frame.
    bool Add(IntermediateRenderer* renderer);
    // Deletes the renderers from firstIndex to the end; both arrays shrink to firstIndex.
    void Clear(uint32_t firstIndex);

    uint32_t Count() const { return static_cast<uint32_t>(m_Bounds.size()); }
    const SceneNode* GetNodes() const { return m_Nodes.data(); }
    const AABB* GetBounds() const { return m_Bounds.data(); }
    IntermediateRenderer* GetRenderer(uint32_t index) const;
    RendererCullList GetCullList() const;

    // A nesting counter (not a mutex): additions are refused while it is above 0.
    void RaiseLock(int32_t step) { m_Lock += step; }
    bool IsLocked() const { return m_Lock != 0; }
    int32_t GetLock() const { return m_Lock; }

private:
    dynamic_array<SceneNode> m_Nodes;
    dynamic_array<AABB> m_Bounds;
    int32_t m_Lock = 0;
};

// The per-camera lists, by camera instance ID.
class IntermediateRendererManager
{
public:
    explicit IntermediateRendererManager(MemLabelId label = kMemRenderer);
    // Removes every camera's list.
    ~IntermediateRendererManager();
    IntermediateRendererManager(const IntermediateRendererManager&) = delete;
    IntermediateRendererManager& operator=(const IntermediateRendererManager&) = delete;

    // The camera's list, made empty when it has none.
    IntermediateRenderers& GetOrCreateList(int32_t cameraID);
    // The camera's list, or null.
    IntermediateRenderers* FindList(int32_t cameraID) const;
    // Clears the camera's list from firstIndex; nothing when it has none.
    void ClearList(int32_t cameraID, uint32_t firstIndex);
    // Clears every list from 0; the lists stay.
    void ClearAll();
    // Clears and frees the camera's list.
    void RemoveCamera(int32_t cameraID);
    size_t GetListCount() const { return m_Lists.size(); }
    size_t GetBucketCount() const { return m_Lists.bucket_count(); }

private:
    core::hash_map<int32_t, IntermediateRenderers*> m_Lists;
    MemLabelId m_Label;
};

// The process's manager (made on first use, under the renderer label).
IntermediateRendererManager& GetIntermediateRendererManager();
// Adds the renderer to the scene-wide list (camera ID 0) or to the camera's list; false, the
// renderer deleted, when refused or when no renderer scene exists.
bool AddIntermediateRenderer(IntermediateRenderer* renderer, int32_t cameraID);
// Every camera's list and the scene-wide list, cleared from 0.
void ClearAllIntermediateRenderers();
// Fills (and empties) the player loop's ClearIntermediateRenderers and ClearImmediateRenderers
// slots with ClearAllIntermediateRenderers.
void RegisterIntermediateRendererSteps();
void UnregisterIntermediateRendererSteps();

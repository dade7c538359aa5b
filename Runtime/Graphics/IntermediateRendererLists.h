#pragma once
// The one-frame draw requests of each camera: meshes and canvas batches drawn by script for one
// camera live in that camera's list until the camera has rendered or the frame ends. Requests for
// every camera (camera ID 0) go to the scene's global list instead, which this manager does not own.
//
// Threads: main thread only; no lock.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A draw request kept for one frame; its list releases it when the entry is dropped.
class IntermediateRenderer
{
public:
    virtual ~IntermediateRenderer() = default;
    // Frees the request (the list holds the only reference).
    virtual void Release() = 0;
};

// One camera's requests with their world bounds, index for index.
class IntermediateRenderers
{
public:
    IntermediateRenderers();
    ~IntermediateRenderers();
    IntermediateRenderers(const IntermediateRenderers&) = delete;
    IntermediateRenderers& operator=(const IntermediateRenderers&) = delete;

    // Takes ownership of the request.
    void Add(IntermediateRenderer* renderer, const AABB& bounds);
    // Releases entries firstIndex and up; both arrays shrink to firstIndex.
    void Clear(uint32_t firstIndex);
    uint32_t Count() const { return m_Count; }
    IntermediateRenderer* GetRenderer(uint32_t index) const { return m_Renderers[index]; }
    const AABB& GetBounds(uint32_t index) const { return m_Bounds[index]; }

private:
    dynamic_array<IntermediateRenderer*> m_Renderers;
    dynamic_array<AABB> m_Bounds;
    uint32_t m_Count = 0;
};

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
// Fills the player loop's ClearIntermediateRenderers and ClearImmediateRenderers slots: every
// camera's list cleared at the start and at the end of each frame.
void RegisterIntermediateRendererSteps();

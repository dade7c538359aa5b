#pragma once
// Keeps renderers' transform-derived data (world bounds first of all) fresh in batches: each renderer type registers
// once with its update functions and gets a transform change system of its own name; UpdateAll then runs each type's
// update job over exactly the transforms that changed since the last update, as jobs over blocks of changed
// hierarchies. A renderer that needs its bounds at another moment updates itself alone (UpdateSingle).
//
// The update context is the renderer scene whose nodes and bounds the jobs write back to. Threads: main thread; update
// jobs run on job workers between the creation and the finishing of their job data.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/BaseClasses/Transform/TransformAccess.h"

#include <cstdint>

class RendererScene;
class Transform;
class TransformChangeDispatch;

// Every job data begins with these three fields.
struct RendererUpdateJobData
{
    RendererScene* scene = nullptr; // null for a renderer without a scene slot
    int32_t status = -1;            // set to 0 by the manager
    uint64_t systemBit = 0;         // 1 << the type's system, set by the manager
};

// Called on job workers for one block of changed transforms with their pending change masks.
using RendererUpdateJob = void (*)(void* jobData, uint32_t block, const TransformAccess* transforms,
                                   const uint64_t* masks, uint32_t count);
using RendererCreateBatchData = RendererUpdateJobData* (*)(RendererScene& scene, MemLabelId label);
using RendererCreateSingleData = RendererUpdateJobData* (*)(RendererScene& scene, BaseRenderer& renderer,
                                                            MemLabelId label);
using RendererFinishJobData = void (*)(RendererUpdateJobData* data, MemLabelId label);
using RendererOncePerFrame = void (*)(RendererScene& scene);

class RendererUpdateManager
{
public:
    RendererUpdateManager() = default;
    // Unregisters every type's transform change system.
    ~RendererUpdateManager();
    RendererUpdateManager(const RendererUpdateManager&) = delete;
    RendererUpdateManager& operator=(const RendererUpdateManager&) = delete;

    // Registers the type's system (named after the type, position, rotation, scale and renderer
    // changes); false, with nothing changed, when the dispatch has no free system.
    bool RegisterType(RendererType type, uint64_t extraInterest, RendererUpdateJob updateJob,
                      RendererCreateBatchData createBatchData, RendererCreateSingleData createSingleData,
                      RendererFinishJobData finishJobData);
    void SetOncePerFrameCallback(RendererType type, RendererOncePerFrame callback);
    void OncePerFrameUpdate(RendererScene& scene);
    // Create, run and finish every registered type's job data, each step over all types in order.
    void UpdateAll(RendererScene& scene);
    void UpdateType(RendererScene& scene, RendererType type);
    // True when the renderer was updated; false when it was up to date or cannot be updated alone.
    bool UpdateSingle(BaseRenderer& renderer, RendererScene& scene);
    // False for an unregistered type and for a renderer whose transform the type does not follow.
    bool IsUpToDate(BaseRenderer& renderer) const;
    // Marks the renderer's transform changed for every system it takes part in that follows renderer changes.
    void MarkChanged(BaseRenderer& renderer);
    // The same for a transform slot the caller read (a null slot: nothing marked).
    void MarkChanged(const TransformAccess& access);
    // The type's system follows (or stops following) the renderer's transform.
    void AddRenderer(BaseRenderer& renderer);
    void RemoveRenderer(BaseRenderer& renderer);
    // The same with the renderer's transform already found by the caller (null: nothing to follow).
    void AddRenderer(BaseRenderer& renderer, Transform* transform);
    void RemoveRenderer(BaseRenderer& renderer, Transform* transform);
    // The same with the transform's slot already read by the caller (a null slot: nothing to follow).
    void AddRenderer(BaseRenderer& renderer, const TransformAccess& access);
    void RemoveRenderer(BaseRenderer& renderer, const TransformAccess& access);

    bool IsRegistered(RendererType type) const { return m_Entries[Index(type)].registered; }
    int32_t GetSystemIndex(RendererType type) const { return m_Entries[Index(type)].systemIndex; }
    uint64_t GetAllSystemsMask() const { return m_AllSystemsMask; }

private:
    struct Entry
    {
        bool registered = false;
        RendererOncePerFrame oncePerFrame = nullptr;
        int32_t systemIndex = -1;
        uint64_t interestMask = 0;
        RendererUpdateJob updateJob = nullptr;
        RendererCreateBatchData createBatchData = nullptr;
        RendererCreateSingleData createSingleData = nullptr;
        RendererFinishJobData finishJobData = nullptr;
    };

    static int Index(RendererType type)
    {
        const int index = static_cast<int>(type);
        return index < kRendererTypeCount ? index : 0;
    }
    void RunTypes(RendererScene& scene, int first, int last);
    void MarkChanged(TransformChangeDispatch& dispatch, const TransformAccess& access);

    Entry m_Entries[kRendererTypeCount];
    uint64_t m_AllSystemsMask = 0;
};

// The shared job data of types that need no more than the three fields.
RendererUpdateJobData* CreateSharedRendererUpdateJobData(RendererScene& scene, MemLabelId label);
RendererUpdateJobData* CreateSharedSingleRendererUpdateJobData(RendererScene& scene, BaseRenderer& renderer,
                                                               MemLabelId label);
void FinishSharedRendererUpdateJobData(RendererUpdateJobData* data, MemLabelId label);
// Fills the three leading fields of a longer job data record.
void InitRendererUpdateJobData(RendererUpdateJobData& data, RendererScene* scene);

// The process-wide manager, made by the camera class's start-up; null before and after.
RendererUpdateManager* GetRendererUpdateManagerPtr();
void CreateRendererUpdateManager();
void DestroyRendererUpdateManager();

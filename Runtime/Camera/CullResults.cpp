#include "Runtime/Camera/CullResults.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/BatchRendererGroup.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/RendererUpdate/RendererUpdateManager.h"
#include "Runtime/Jobs/Jobs.h"

#include <algorithm>
#include <cstring>

namespace CullResultsCpp
{
RendererTypeVisibilityCallbacks s_TypeCallbacks[kRendererTypeCount];
CullingHooks s_Hooks;

struct FilterJob
{
    CullResults* results;
    bool typeHasCallbacks[kRendererTypeCount];
};

// Walks the visible entries of every list in list order and collects the renderers that want
// "OnWillRenderObject" and those whose type has visibility callbacks.
void FilterVisibilityJob(void* userData)
{
    FilterJob* job = static_cast<FilterJob*>(userData);
    CullResults& results = *job->results;
    for (int32_t list = 0; list < results.output.listCount && list < results.parameters.rendererListCount; ++list)
    {
        const RendererCullList& cullList = results.cullLists[list];
        const VisibleIndexList& visible = results.output.visible[list];
        for (int32_t i = 0; i < visible.size; ++i)
        {
            const SceneNode& node = cullList.nodes[visible.indices[i]];
            if ((node.flags & SceneNodeFlags::kWillRenderObject) != 0)
                results.willRenderObject.push_back(node.renderer);
            const int type = static_cast<int>(node.renderer->GetRendererType());
            if (type < kRendererTypeCount && job->typeHasCallbacks[type])
                results.renderersByType[type].push_back(node.renderer);
        }
    }
    FreeWithLabel(job, kMemTempJobAlloc);
}
} // namespace CullResultsCpp

RendererTypeVisibilityCallbacks& GetRendererTypeVisibilityCallbacks(RendererType type)
{
    const int index = static_cast<int>(type);
    return CullResultsCpp::s_TypeCallbacks[index < kRendererTypeCount ? index : 0];
}

CullingHooks& GetCullingHooks()
{
    return CullResultsCpp::s_Hooks;
}

CullResults::CullResults()
    : willRenderObject(kMemTempJobAlloc), lodData(kMemTempJobAlloc), shadowCasters(kMemTempJobAlloc)
{
    for (dynamic_array<BaseRenderer*>& list : renderersByType)
        list.set_memory_label(kMemTempJobAlloc);
}

CullResults::~CullResults()
{
    SyncAllJobs();
    FreeLists();
}

void CullResults::FreeLists()
{
    // The snapshot belongs to the cull these lists came from.
    ReleaseSharedRendererScene(sharedRendererScene);
    sharedRendererScene = nullptr;
    ReleaseBatchCullingContext(batchCulling);
    batchCulling = nullptr;
    if (output.visible != nullptr)
    {
        for (int32_t list = 0; list < output.listCount; ++list)
            if (output.visible[list].indices != nullptr)
                FreeWithLabel(output.visible[list].indices, kMemTempJobAlloc);
        // The cull lists share the block (AllocateLists).
        FreeWithLabel(output.visible, kMemTempJobAlloc);
    }
    output.visible = nullptr;
    output.listCount = 0;
    cullLists = nullptr;
    parameters.renderers = nullptr;
    parameters.rendererListCount = 0;
    lodData.clear();
    for (ShadowCasterCullResult* record : shadowCasters)
    {
        if (record->visible != nullptr)
        {
            for (int32_t list = 0; list < record->listCount; ++list)
                if (record->visible[list].indices != nullptr)
                    FreeWithLabel(record->visible[list].indices, kMemTempJobAlloc);
            FreeWithLabel(record->visible, kMemTempJobAlloc);
        }
        if (record->listBounds != nullptr)
            FreeWithLabel(record->listBounds, kMemTempJobAlloc);
        ReleaseBatchCullingContext(record->batchCulling);
        QUARN_DELETE(record, kMemTempJobAlloc);
    }
    shadowCasters.clear();
    shadowCullData.reset();
    willRenderObject.clear();
    for (dynamic_array<BaseRenderer*>& list : renderersByType)
        list.clear();
    culled = false;
}

void CullResults::SyncAllJobs()
{
    SyncFence(sceneCullingFence);
    SyncFence(occlusionQueryFence);
    SyncFence(shadowCasterCullingFence);
    for (ShadowCasterCullResult* record : shadowCasters)
        SyncFence(record->fence);
    SyncFence(activeLightsFence);
    SyncFence(reflectionProbeCullingFence);
    SyncFence(reflectionProbeFollowUpFence);
    SyncFence(visibilityFilteringFence);
}

void CullResults::AllocateLists(int32_t listCount)
{
    SyncAllJobs();
    FreeLists();
    output.listCount = listCount;
    // One block for both arrays: every camera's cull makes them, and each allocation from the shared
    // job allocator costs two atomic updates.
    constexpr size_t kListsAlignment = alignof(RendererCullList);
    constexpr size_t kBlockAlignment = std::max(alignof(VisibleIndexList), kListsAlignment);
    const size_t count = listCount > 0 ? static_cast<size_t>(listCount) : 0;
    const size_t listsOffset = (sizeof(VisibleIndexList) * count + kListsAlignment - 1) & ~(kListsAlignment - 1);
    char* block = static_cast<char*>(AllocateWithLabel(listsOffset + sizeof(RendererCullList) * count, kMemTempJobAlloc,
                                                       kBlockAlignment, __FILE__, __LINE__));
    output.visible = reinterpret_cast<VisibleIndexList*>(block);
    cullLists = reinterpret_cast<RendererCullList*>(block + listsOffset);
    for (int32_t list = 0; list < listCount; ++list)
    {
        output.visible[list] = VisibleIndexList();
        cullLists[list] = RendererCullList();
    }
    parameters.renderers = cullLists;
    parameters.rendererListCount = listCount;
    parameters.cullingOutput = &output;
}

void CullResults::AllocateVisibleList(int32_t list, size_t capacity)
{
    VisibleIndexList& visible = output.visible[list];
    if (capacity == 0)
        return;
    visible.indices = static_cast<int32_t*>(
        AllocateWithLabel(sizeof(int32_t) * capacity, kMemTempJobAlloc, alignof(int32_t), __FILE__, __LINE__));
    visible.capacity = static_cast<int32_t>(capacity);
    visible.size = 0;
}

void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers)
{
    RendererScene& scene = GetRendererScene();
    scene.SetPreventAddRemove(true);
    for (BaseRenderer* renderer : renderers)
        renderer->SendWillRenderObject();
    scene.SetPreventAddRemove(false);
}

void InvokeRendererTypeVisibilityCallbacks(const dynamic_array<BaseRenderer*> (&renderersByType)[kRendererTypeCount],
                                           const RendererTypeVisibilityView& view)
{
    for (int type = 0; type < kRendererTypeCount; ++type)
    {
        const dynamic_array<BaseRenderer*>& list = renderersByType[type];
        if (!list.empty())
            CullResultsCpp::s_TypeCallbacks[type].Invoke(list.data(), list.size(), view);
    }
}

void CullScene(CullResults& results)
{
    using namespace CullResultsCpp;
    const SceneCullingParameters& parameters = results.parameters;
    ReleaseBatchCullingContext(results.batchCulling);
    results.batchCulling = CullBatchRendererGroups(parameters.cullingPlaneCount, parameters.cullingPlanes,
                                                   parameters.lodParameters, parameters.sceneCullingMask);
    CullRendererLists(results.sceneCullingFence, results.occlusionQueryFence, results.parameters, results.output);

    FilterJob* filter = static_cast<FilterJob*>(
        AllocateWithLabel(sizeof(FilterJob), kMemTempJobAlloc, alignof(FilterJob), __FILE__, __LINE__));
    filter->results = &results;
    for (int type = 0; type < kRendererTypeCount; ++type)
        filter->typeHasCallbacks[type] = s_TypeCallbacks[type].GetCount() != 0;
    ScheduleJobDepends(results.visibilityFilteringFence, &FilterVisibilityJob, filter, results.sceneCullingFence);

    if (results.parameters.cullLights)
    {
        if (s_Hooks.cullLights != nullptr)
            s_Hooks.cullLights(results);
        if (s_Hooks.cullShadowCasters != nullptr)
            s_Hooks.cullShadowCasters(results);
    }
    if (results.parameters.cullReflectionProbes && s_Hooks.cullReflectionProbes != nullptr)
        s_Hooks.cullReflectionProbes(results);

    // The filtering job reads the node flags that a renderer removed from "OnBecameVisible" marks
    // disabled, so it completes before any script runs.
    SyncFence(results.sceneCullingFence);
    SyncFence(results.visibilityFilteringFence);
    GetRendererScene().NotifyVisible(results.output);
    SendOnWillRenderObject(results.willRenderObject);
    if (RendererUpdateManager* manager = GetRendererUpdateManagerPtr())
        manager->UpdateAll(GetRendererScene());
}

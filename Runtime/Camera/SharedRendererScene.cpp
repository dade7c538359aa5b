/*
 * Builds, once per set of cull results, a reference-counted snapshot of what rendering needs: the
 * render-node queue, active lights, reflection probes and sorting groups. The first request
 * allocates the snapshot and fills it in dependency order, waiting on the culling fences before it
 * copies their results; later requests return the same object. Per-object light culling is only
 * scheduled here, so it can still be running when the snapshot is handed out. The destructor
 * therefore waits for outstanding jobs.
 */
#include "Runtime/Camera/SharedRendererScene.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ReflectionProbeHooks.h"
#include "Runtime/Camera/RenderNodeQueuePrepare.h"
#include "Runtime/Camera/SortingGroupSource.h"
#include "Runtime/Jobs/Jobs.h"

#include <new>

namespace SharedRendererSceneCpp
{
// Null until a function is installed; the scene's sorting groups then stay as constructed.
CopySortingGroupsFunction s_CopySortingGroups = nullptr;
} // namespace SharedRendererSceneCpp

// Returns the function it replaces, so a caller can put it back later; null uninstalls.
CopySortingGroupsFunction SetSortingGroupCopyFunction(CopySortingGroupsFunction function)
{
    const CopySortingGroupsFunction previous = SharedRendererSceneCpp::s_CopySortingGroups;
    SharedRendererSceneCpp::s_CopySortingGroups = function;
    return previous;
}

CopySortingGroupsFunction GetSortingGroupCopyFunction()
{
    return SharedRendererSceneCpp::s_CopySortingGroups;
}

SharedRendererScene::SharedRendererScene(MemLabelId label)
    : SharedGfxData(label)
    , queue(label)
    , loopQueue(label)
    , activeLights(label)
    , perObjectLights(label)
    , visibleReflectionProbes(label)
    , sortingGroups(label)
    , lightProbeProxyVolumes(label)
{
}

SharedRendererScene::~SharedRendererScene()
{
    // The fences belong to jobs that read the nodes: they finish before the nodes go.
    SyncFence(perObjectLightsFence);
    SyncFence(perObjectReflectionProbesFence);
}

void RetainSharedRendererScene(SharedRendererScene& scene)
{
    scene.AddRef();
}

void ReleaseSharedRendererScene(SharedRendererScene* scene)
{
    ReleaseSharedGfxData(scene);
}

SharedRendererScene* CullResults::GetOrCreateSharedRendererScene()
{
    // A scene already built is returned as it stands, so later changes to the lights or the
    // sorting-group function don't reach it.
    if (sharedRendererScene != nullptr)
        return sharedRendererScene;
    void* memory =
        AllocateWithLabel(sizeof(SharedRendererScene), kMemRenderer, alignof(SharedRendererScene), __FILE__, __LINE__);
    sharedRendererScene = new (memory) SharedRendererScene(kMemRenderer);
    PrepareRenderNodeQueue(*this, kPrepareAddProjectorNodes | kPrepareComputeProbes, sharedRendererScene->queue);
    // The copies come after the jobs that compute them.
    SyncFence(activeLightsFence);
    sharedRendererScene->activeLights.lights.CopyFrom(activeLights);
    // The job works on the scene's own queue and light copy, so both must be filled before this
    // point. Readers of perObjectLights have to wait for perObjectLightsFence first.
    if (parameters.perObjectLightCulling)
        PerObjectLightCulling::Schedule(sharedRendererScene->perObjectLightsFence,
                                        parameters.renderingPath, sharedRendererScene->queue,
                                        sharedRendererScene->activeLights.lights, sharedRendererScene->perObjectLights);
    SyncFence(reflectionProbeCullingFence);
    SyncFence(reflectionProbeFollowUpFence);
    ReflectionProbeHooks::CopyReflectionProbes(*this, *sharedRendererScene);
    if (const auto copyProbeVolumes = GetRenderLoopFunctions().copyProbeVolumes)
        copyProbeVolumes(*sharedRendererScene);
    if (const CopySortingGroupsFunction copySortingGroups = SharedRendererSceneCpp::s_CopySortingGroups)
        copySortingGroups(sharedRendererScene->sortingGroups);
    return sharedRendererScene;
}

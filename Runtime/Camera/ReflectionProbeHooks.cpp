#include "Runtime/Camera/ReflectionProbeHooks.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ReflectionProbeAnchorManager.h"
#include "Runtime/Camera/ReflectionProbeCulling.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Jobs/Jobs.h"

namespace ReflectionProbeHooksCpp
{
static_assert(kMaxCullingPlanes <= ReflectionProbeCulling::kMaxPlanes, "a probe cull tests every culling plane");

struct ListJobData
{
    ReflectionProbes* probes = nullptr;
    ReflectionProbeCullResults* out = nullptr;
};

void ListJob(void* userData)
{
    ListJobData* data = static_cast<ListJobData*>(userData);
    ReflectionProbeCulling::BuildVisibleProbeList(*data->probes, *data->out);
    QUARN_DELETE(data, kMemTempJobAlloc);
}
} // namespace ReflectionProbeHooksCpp

void ReflectionProbeHooks::CullCameraProbes(CullResults& results)
{
    using namespace ReflectionProbeHooksCpp;
    ReflectionProbeCullResults& out = results.reflectionProbes;
    SyncFence(results.reflectionProbeCullingFence);
    SyncFence(results.reflectionProbeFollowUpFence);
    out.Clear();
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    // The realtime-probe update that rebuilds the arrays every frame runs here, before any camera
    // reads them.
    probes->UpdateProbeData();
    if (ReflectionProbeAnchorManager* anchors = GetReflectionProbeAnchorManager())
        anchors->Update();
    {
        Mutex::AutoLock lock(probes->GetMutex());
        if (probes->GetData().empty())
            return;
        ReflectionProbeCulling::SelectCandidates(*probes, results.parameters.sceneCullingMask, out.candidates);
    }
    if (out.candidates.empty())
        return;
    ReflectionProbeCulling::CullReflectionProbes(results.reflectionProbeCullingFence, results.parameters.cullingPlanes,
                                                 results.parameters.cullingPlaneCount, *probes, out);
    ListJobData* list = QUARN_NEW(ListJobData, kMemTempJobAlloc);
    list->probes = probes;
    list->out = &out;
    ScheduleJobDepends(results.reflectionProbeFollowUpFence, &ListJob, list, results.reflectionProbeCullingFence);
}

void ReflectionProbeHooks::CopyReflectionProbes(CullResults& results, SharedRendererScene& scene)
{
    SyncFence(results.reflectionProbeCullingFence);
    SyncFence(results.reflectionProbeFollowUpFence);
    SharedReflectionProbesCopy& copy = scene.visibleReflectionProbes;
    ReflectionProbes* probes = GetReflectionProbes();
    if (probes == nullptr)
        return;
    {
        Mutex::AutoLock lock(probes->GetMutex());
        copy.bounds.assign(probes->GetBounds().begin(), probes->GetBounds().end());
        copy.data.assign(probes->GetData().begin(), probes->GetData().end());
        copy.defaultData = probes->GetDefaultData();
    }
    const dynamic_array<VisibleReflectionProbe>& visible = results.reflectionProbes.visible;
    copy.visible.assign(visible.begin(), visible.end());
    if (results.parameters.perObjectLightCulling)
        PerObjectReflectionProbes::CullPerObjectReflectionProbes(scene.perObjectReflectionProbesFence, scene.queue,
                                                                 copy.visible, copy.lists);
}

void ReflectionProbeHooks::Install()
{
    GetCullingHooks().cullReflectionProbes = &ReflectionProbeHooks::CullCameraProbes;
}

void ReflectionProbeHooks::Uninstall()
{
    if (GetCullingHooks().cullReflectionProbes == &ReflectionProbeHooks::CullCameraProbes)
        GetCullingHooks().cullReflectionProbes = nullptr;
}

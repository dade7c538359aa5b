#pragma once
// The results of one camera's culling, built on the stack of one camera render: the culling
// parameters, the renderer cull lists, one visible-index list per list, the renderers that get
// "OnWillRenderObject", the visible renderers of each renderer type and the fences of the jobs that
// fill them. Also here: the per-renderer-type visibility callbacks, the culling hooks and CullScene,
// which runs all culling of one camera once its parameters are ready.
// Threads: main thread; jobs write only the lists their fences cover.
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/ReflectionProbes/ReflectionProbeCullRecords.h"
#include "Runtime/Shadows/ShadowCullData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <optional>

class Shader;
class SharedRendererScene;

// What a per-type visibility callback is told about the view that sees the renderers.
struct RendererTypeVisibilityView
{
    int32_t cameraType = 0;
    Matrix4x4f viewMatrix;
    Matrix4x4f worldToCameraMatrix;
    Matrix4x4f cullingMatrix;
    Quaternionf rotation;
    Vector3f velocity;
    float farPlaneWidth = 0.0f;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    uint8_t orthographic = 0;
    uint8_t fromLight = 0;
};

// (visible renderers of the type, their count, the view).
using RendererTypeVisibilityCallbacks = CallbackArray<BaseRenderer* const*, size_t, const RendererTypeVisibilityView&>;
// The process-wide array of one renderer type. Main thread.
RendererTypeVisibilityCallbacks& GetRendererTypeVisibilityCallbacks(RendererType type);

struct BatchCullingContextSet;
class CullResults;
struct ShadowCasterCullResult;
// Where light, shadow-caster and reflection-probe culling start from CullScene; a null hook does
// nothing.
struct CullingHooks
{
    void (*cullLights)(CullResults& results) = nullptr;
    void (*cullShadowCasters)(CullResults& results) = nullptr;
    void (*cullReflectionProbes)(CullResults& results) = nullptr;
};
CullingHooks& GetCullingHooks();

class CullResults
{
public:
    CullResults();
    // Runs SyncAllJobs first.
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for every job fence the record holds.
    void SyncAllJobs();
    // The snapshot of this cull, made and filled on first use (SharedRendererScene.h); the record
    // holds one reference until it goes. Main thread.
    SharedRendererScene* GetOrCreateSharedRendererScene();

    // Makes the list and output arrays for listCount lists (all empty), freeing those of an earlier cull.
    // The per-cull arrays come from the temporary job allocator and live until the record goes.
    void AllocateLists(int32_t listCount);
    void AllocateVisibleList(int32_t list, size_t capacity);

    JobFence occlusionQueryFence;
    JobFence sceneCullingFence;
    JobFence activeLightsFence;
    // Filled behind activeLightsFence (LightCulling.h).
    ActiveLights activeLights;
    CullingOutput output;
    JobFence visibilityFilteringFence;
    dynamic_array<BaseRenderer*> willRenderObject;
    dynamic_array<BaseRenderer*> renderersByType[kRendererTypeCount];
    JobFence reflectionProbeFollowUpFence;
    JobFence reflectionProbeCullingFence;
    // The camera's probes: culled behind reflectionProbeCullingFence, the visible list behind
    // reflectionProbeFollowUpFence (ReflectionProbeCulling.h fills them).
    ReflectionProbeCullResults reflectionProbes;
    SceneCullingParameters parameters;
    RendererCullList* cullLists = nullptr;
    dynamic_array<LODDataRecord> lodData;
    JobFence shadowCasterCullingFence;
    // The camera's shadow culling context, made only by a cull that sets up shadows (a few kilobytes
    // that a cull without shadowed lights does not zero), and one record per shadowed visible light,
    // in order of creation (ActiveLight::shadowIndex); each record's lists are final after its own fence.
    std::optional<ShadowCullData> shadowCullData;
    dynamic_array<ShadowCasterCullResult*> shadowCasters;
    const Shader* replacementShader = nullptr;
    int32_t replacementTagID = 0;
    bool culled = false;
    SharedRendererScene* sharedRendererScene = nullptr;
    // The batch renderer groups' culling context of this cull (null without groups); the record
    // holds one reference.
    BatchCullingContextSet* batchCulling = nullptr;

private:
    void FreeLists();
};

// Runs the culling of the prepared parameters: the renderer lists on job workers, the visibility
// callback filtering after them, the light, shadow and probe hooks, the renderer scene's
// "OnBecameVisible" notifications, the "OnWillRenderObject" messages and a last update of the
// renderers' bounds. Main thread.
void CullScene(CullResults& results);
// The renderer scene, the renderer update manager, their player-loop steps ("UpdateAllRenderers",
// "RendererNotifyInvisible") and the "Culling" and "Camera.Render" markers; made and unmade with the
// camera class. Main thread.
void RegisterCullingStatics();
void UnregisterCullingStatics();
struct ProfilerMarker;
const ProfilerMarker& GetCameraRenderMarker();
// Sends "OnWillRenderObject" to each renderer in order with the renderer scene locked.
void SendOnWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
// Runs each renderer type's callbacks with its non-empty visible list.
void InvokeRendererTypeVisibilityCallbacks(const dynamic_array<BaseRenderer*> (&renderersByType)[kRendererTypeCount],
                                           const RendererTypeVisibilityView& view);

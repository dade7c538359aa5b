#pragma once
// The shared renderer-scene snapshot of one cull: what the camera's render loops draw from. Made at
// most once per CullResults (GetOrCreateSharedRendererScene). It is reference counted (atomic, starting
// at 1 for the cull results) and outlives the cull results while a render loop holds it.
// Threads: made on the main thread; references are taken and dropped on any thread.
#include "Runtime/Camera/Culling/PerObjectLightCulling.h"
#include "Runtime/Camera/Culling/PerObjectReflectionProbes.h"
#include "Runtime/Camera/LightProbeProxyVolumeRecord.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/SharedGfxData.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/LightData/LightCulling.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class CullResults;

// The copied scene inputs. The active lights are copied with one reference per record; the
// reflection probes as the manager's arrays and default reflection and the cull's visible probes;
// the render-settings and lightmap copies have no content on this host. The light-probe proxy-volume
// records are copied through the render-loop functions' hook.
struct SharedActiveLightsCopy
{
    explicit SharedActiveLightsCopy(MemLabelId label) : lights(label) {}
    ActiveLights lights;
};
struct SharedReflectionProbesCopy
{
    explicit SharedReflectionProbesCopy(MemLabelId label) : bounds(label), data(label), visible(label), lists(label) {}
    dynamic_array<ReflectionProbeBounds> bounds;
    dynamic_array<ReflectionProbeData> data;
    ReflectionProbeDefaultData defaultData;
    dynamic_array<VisibleReflectionProbe> visible;
    // Each main-queue node's candidates, ready once perObjectReflectionProbesFence completes.
    PerObjectReflectionProbeLists lists;
};
struct SharedRenderSettingsCopy
{
    uint32_t fogMode = 0;
};
struct SharedLightmapCopy
{
    uint32_t lightmapCount = 0;
};
// One sorting group of the cull: nodes of the group sort by its bounds and sorting word.
struct SortingGroupRecord
{
    AABB bounds;
    uint32_t sortingKey = 0;
};

class SharedRendererScene final : public SharedGfxData
{
public:
    explicit SharedRendererScene(MemLabelId label);
    ~SharedRendererScene() override;

    // The render nodes of the cull (the main queue), and a second queue the render loops fill for their own
    // passes.
    RenderNodeQueue queue;
    RenderNodeQueue loopQueue;
    // Copies of the lights, reflection probes, render settings and lightmap data that the loops read while
    // the scene may change.
    SharedActiveLightsCopy activeLights;
    // Each main-queue node's lights (PerObjectLightCulling.h), ready once the fence completes.
    PerObjectLightLists perObjectLights;
    JobFence perObjectLightsFence;
    SharedReflectionProbesCopy visibleReflectionProbes;
    JobFence perObjectReflectionProbesFence;
    SharedRenderSettingsCopy renderSettings;
    SharedLightmapCopy lightmaps;
    // Indexed by the group index of a node's sorting-group word.
    dynamic_array<SortingGroupRecord> sortingGroups;
    // The proxy-volume table of the render the cull belongs to, indexed by a node's volume index.
    dynamic_array<LightProbeProxyVolumeRecord> lightProbeProxyVolumes;
};

// Takes one more reference. Any thread.
void RetainSharedRendererScene(SharedRendererScene& scene);
// Drops one reference, on the main thread through the device (directly without one or on another
// thread); the last one frees the snapshot. Any thread. Every owner drops its reference here, so a
// threaded device frees it only after replaying what it recorded before.
void ReleaseSharedRendererScene(SharedRendererScene* scene);

#pragma once
// Shadow-caster culling: for each visible light that casts shadows, the renderers that can throw a
// shadow into what the camera sees (ShadowCasterCullResult, one per shadowed light), from the camera's
// shadow culling context (ShadowCullData.h, one per cull), with the caster planes of ShadowCasterPlanes.h.
// Also the split of a point light's casters among its cube faces, which the shadow-map fitting calls
// (the cascades' split is in ShadowCasterPlanes.h).
// Threads: set-up, plane computation and scheduling on the culling thread; the per-block tests and the
// combine steps on job workers (blocks of at least 4,096 nodes, joined in block order, so the lists do
// not depend on the worker count). A record's lists are final once its fence has completed.
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shadows/ShadowCasterPlanes.h"
#include "Runtime/Shadows/ShadowCullData.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class CullResults;
class SharedLightData;
struct BatchCullingContextSet;

// The per-node shadow work is split into blocks of at least this many nodes.
constexpr size_t kMinimumShadowCastersPerBlock = 4096;

// The camera values the shadow culling context is made from.
struct ShadowCameraInput
{
    Matrix4x4f cameraToWorld;
    Matrix4x4f worldToCamera;
    Matrix4x4f projection;
    bool implicitProjection = true; // false: a projection matrix was set explicitly
    bool orthographic = false;
    float orthographicSize = 5.0f;
    float fieldOfView = 60.0f; // degrees
    float aspect = 1.0f;
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float pixelWidth = 0.0f;
    float pixelHeight = 0.0f;
    const float* layerCullDistances = nullptr; // 32 values; null: no limits
    bool layerCullSpherical = false;
};

// One shadowed visible light's casters.
struct ShadowCasterCullResult
{
    int32_t lightIndex = -1; // its record in the cull results' active lights
    const SharedLightData* light = nullptr; // the active lights hold the reference
    MinMaxAABB casterBounds;
    VisibleIndexList* visible = nullptr; // one per renderer list
    int32_t listCount = 0;
    MinMaxAABB* listBounds = nullptr; // per list; only with computeShadowCasterBounds
    SceneCullingParameters parameters; // the light's caster planes, layer mode None
    JobFence fence;
    BatchCullingContextSet* batchCulling = nullptr; // the groups' answers for the light's planes; one reference
};

namespace ShadowCulling
{
// Whether any light of the manager has a shadow type: without one a cull needs no shadow context.
bool AnyLightCastsShadows();

void SetupShadowCullData(const ShadowCameraInput& camera, const SceneCullingParameters& parameters,
                         bool useStableFit, ShadowCullData& out, float shadowDistance);

// The per-layer limits of a light's casters: per layer the smaller non-zero one of the camera's and
// the light's (0 = no limit on that side); the light's may be null.
void MergeLayerCullDistances(const float* camera, const float* light, float* out);

// The per-node caster rule (shadow mode, lightmapped casters, layers, per-layer distance).
bool IsShadowCaster(const SceneNode& node, const AABB& bounds, uint32_t lightCullingMask, bool skipLightmapped,
                    const ShadowCullData& data, const float* layerDistances);
bool LightSkipsLightmappedCasters(const SharedLightData& light, bool useShadowmask);

// Makes a shadow record for active light index (its shadowIndex is set) and returns the record.
ShadowCasterCullResult& AddShadowCasterRecord(CullResults& results, int32_t lightIndex);
// The first count records (directional lights), after the scene-culling fence.
void CullDirectionalShadowCasters(int32_t count, CullResults& results);
// Records first .. end - 1 (local lights), after dependsOn.
void CullLocalLightShadowCasters(int32_t first, int32_t end, CullResults& results, const JobFence& dependsOn);

// One byte per caster: bit j when the caster's box meets the four side planes of face j.
void ComputeCubeFaceCasterMasks(uint8_t* masks, const AABB* casterBounds, size_t casterCount,
                                const Matrix4x4f (&views)[6], const Matrix4x4f (&projections)[6], ShadowCullData& data);

// Hands the record's casters (all lists but the auxiliary list 5), grouped by renderer type, to the
// types' visibility callbacks with a view from the light. Main thread, after the record's fence.
void InvokeShadowCasterCullingCallbacks(const CullResults& results, const ShadowCasterCullResult& record,
                                        const ShadowCullData& data);

// The culling hook CullScene calls after light culling; installed with the camera class.
void CullShadowCasters(CullResults& results);
void InstallCullingHook();
void UninstallCullingHook();
} // namespace ShadowCulling

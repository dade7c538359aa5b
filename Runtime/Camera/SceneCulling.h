#pragma once
// Scene culling: the culling record of one renderer (SceneNode), the node arrays handed to culling in a fixed list
// order (RendererCullList), the inputs of one cull (SceneCullingParameters), the visible-index lists it fills
// (CullingOutput) and the jobs that fill them. Lists are split into blocks of at least 256 nodes
// (SplitIntoBlockRangesForWorkers); blocks write disjoint slices of the list's output and a combine step joins them in
// block order, so the result does not depend on the worker count.
//
// Threads: parameters and outputs are set up on the main thread; the block jobs and combine steps run on job workers
// and read only the parameters, the node and bounds arrays and their own slice.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Shadows/CustomCullCallback.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;

struct SceneNode
{
    BaseRenderer* renderer = nullptr; // null: an empty slot, never visible
    uint32_t layer = 0;               // only bits 0..4 are tested
    int32_t staticIndex = -1;         // the node's entry in the occlusion data; -1 outside it
    uint16_t lodDataIndex = 0;        // the LOD data record of the node's LOD group
    uint8_t lodMask = 0;              // the LOD levels the renderer belongs to
    uint8_t dynamicOccludee = 1;
    uint32_t flags = 0;               // SceneNodeFlags
};

namespace SceneNodeFlags
{
constexpr uint32_t kLODGroupIndexMask = (1u << 28) - 1; // 0: the renderer has no LOD group
constexpr uint32_t kWillRenderObject = 1u << 28;
constexpr uint32_t kDisabled = 1u << 29;                 // removal pending in the renderer scene
constexpr uint32_t kShadowCastingShift = 30;
constexpr uint32_t kShadowCastingMask = 3u << kShadowCastingShift;
constexpr uint32_t kShadowsOnly = 3u;                    // never visible to a camera
} // namespace SceneNodeFlags

struct RendererCullList
{
    const AABB* bounds = nullptr;
    const SceneNode* nodes = nullptr;
    size_t count = 0;
};

// The fixed list order: the index of a list is its identity in every later step.
enum CullListIndex : int32_t
{
    kCullListStaticRenderers = 0,
    kCullListDynamicRenderers = 1,
    kCullListSceneIntermediateRenderers = 2,
    kCullListCameraIntermediateRenderers = 3,
    kCullListAuxiliary0 = 4,
    kCullListAuxiliary1 = 5,
    kCullListBuiltinCount = 6, // batch renderer group k is list 6 + k
};

struct LODParameters
{
    uint8_t isOrthographic = 0;
    Vector3f cameraPosition;
    float fieldOfView = 0.0f;
    float orthoSize = 0.0f;
    int32_t cameraPixelHeight = 0;
};

// One LOD data source: the current mask byte and fade value of each of its LOD groups.
struct LODDataRecord
{
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
};

enum class LayerCullMode : int32_t
{
    None = 0,
    Planar = 1,
    Spherical = 2,
};

struct CullingOutput;


constexpr int kMaxCullingPlanes = 10;
constexpr int kCameraFarPlane = 5;

struct SceneCullingParameters
{
    LODParameters lodParameters;
    Vector4f cullingPlanes[kMaxCullingPlanes]; // normal x, y, z and d: inside when n.p + d >= 0
    int32_t cullingPlaneCount = 0;
    uint32_t cullingMask = 0;
    uint64_t sceneCullingMask = 0;
    float layerCullDistances[32] = {};
    LayerCullMode layerCullMode = LayerCullMode::None;
    Matrix4x4f worldToClipMatrix;
    Vector3f position;
    const RendererCullList* renderers = nullptr;
    int32_t rendererListCount = 0;
    const LODDataRecord* lodData = nullptr;
    size_t lodDataCount = 0;
    bool useShadowmask = false;
    bool cullLights = false;
    bool cullReflectionProbes = false;
    bool stereo = false;
    bool computeShadowCasterBounds = false;
    bool perObjectLightCulling = false;
    bool shadowsInLightJob = true;
    int32_t renderingPath = 0;
    CullingOutput* cullingOutput = nullptr;
    // No occlusion-culling module exists on this host, so these stay null and culling never uses them.
    void* occlusionData = nullptr;
    void* occlusionGate = nullptr;
    uint64_t occlusionOption = 0;
    uint64_t occlusionJobOption = uint64_t(6) << 32;
    CustomCullCallback customCullCallback = nullptr;
    void* customCullUserData = nullptr;
};

// The visible entries of one list: indices into that list's node array.
struct VisibleIndexList
{
    int32_t* indices = nullptr;
    int32_t size = 0;
    int32_t capacity = 0;
};

struct CullingOutput
{
    VisibleIndexList* visible = nullptr;
    int32_t listCount = 0;
    uint8_t occlusionQueryActive = 0;
};

// The node test without geometry: the layer's bit in cullingMask, a renderer, the disabled bit clear,
// and no LOD group or a LOD mask meeting the group's current one.
bool SceneNodePassesLayerAndLOD(const SceneNode& node, const SceneCullingParameters& parameters);
// Whether the box is not entirely outside any plane (a box touching a plane counts as inside).
bool IsAABBInsidePlanes(const AABB& bounds, const Vector4f* planes, int32_t planeCount);
// In place: keeps the indices whose bounds are inside every plane.
void FrustumCullVisibleList(const AABB* bounds, const Vector4f* planes, int32_t planeCount, int32_t* indices,
                            int32_t& size);
// In place: the per-layer distance test of the parameters' layerCullMode.
void DistanceCullVisibleList(const SceneNode* nodes, const AABB* bounds, const SceneCullingParameters& parameters,
                             int32_t* indices, int32_t& size);
// The whole camera test of one node, as one block applies it (layer, LOD, shadows-only, frustum,
// distance, custom callback).
bool IsSceneNodeVisible(const SceneNode& node, const AABB& bounds, const SceneCullingParameters& parameters);

// Schedules the culling of every non-empty list of parameters.renderers into output.visible (each
// visible list allocated with capacity >= its node count); the returned fence completes once every
// list is combined. Main thread.
void CullRendererLists(JobFence& fence, const JobFence& dependsOn, const SceneCullingParameters& parameters,
                       CullingOutput& output);

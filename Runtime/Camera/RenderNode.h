#pragma once
// RenderNode: the self-contained, fixed-size draw record of one visible renderer, which the render loops draw without
// touching the renderer again: matrices, bounds, flags, LOD fade, lightmap and probe data, the flattened material list,
// the per-kind data block and the draw functions. Nodes hold a reference to each material's shared data and to their
// property sheets until their queue is cleared. The fields are in a fixed order with fixed widths (checked below), and
// the renderer's transform and drawing data block has the layout of the node's first 248 bytes, so filling a node
// copies it in one piece.
//
// Threads: written by one preparation job or the main thread; read by the render loops after.
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector4f.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class GfxDevice;
class InstancingBatcher;
class RenderNodeQueue;
class SharedMaterialData;
class ShaderPropertySheet;
struct InstanceUnit;

// One material slot of a node: the material's snapshot (one reference held) and its custom render
// queue (-1: the shader's).
struct RenderNodeMaterial
{
    SharedMaterialData* sharedMaterialData = nullptr;
    int32_t customRenderQueue = -1;
};

// One entry of a node's per-material property sheets (the "several" form).
struct RenderNodeCustomProperties
{
    ShaderPropertySheet* sheet = nullptr; // one reference held; may be null
    uint32_t hash = 0;                    // the sheet's hash shifted left by one
    uint32_t value = 0;
};

// Bits of RenderNode::drawFlags: kind-specific batching flags (mesh and mesh intermediate renderers
// set both, sprites the first; plain nodes none).
namespace RenderNodeBatchFlags
{
// The node may join a run of the draw batcher; a node without it always draws alone.
constexpr uint32_t kBatchable = 1u << 0;
// Mesh nodes: the renderer is not part of a static batch (for the nodes' batch callback, which tells
// static ranges from dynamic geometry; the batcher does not read it).
constexpr uint32_t kNotStaticallyBatched = 1u << 1;
} // namespace RenderNodeBatchFlags

// The light-probe interpolation result of a node: the tetrahedron it was found in (-1: none) and
// whether the sample holds data.
struct LightProbeSample
{
    int32_t tetrahedronIndex = -1;
    uint8_t valid = 0;
    uint8_t padding[3] = {};
};

// Draws node nodeIndex alone with the vertex channels the pass reads, for one sub-mesh.
using RenderNodeDrawCallback = void (*)(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t vertexChannels,
                                        int32_t subMeshIndex);
// One draw of a run: the node and its sub-mesh; 16 bytes, the header of an instance unit
// (InstancingBatcher.h), whose last 8 bytes are the caller's.
struct RenderNodeRunEntry
{
    uint32_t nodeIndex = 0;
    int32_t subMeshIndex = 0;
    uint32_t callerData[2] = {};
};
static_assert(sizeof(RenderNodeRunEntry) == 16, "a run entry is the 16-byte head of an instance unit");

// What a run's pass allows: its device, whether dynamic batching is allowed, and for an instanced
// pass the batcher prepared for it with the run's instance units (entries and per-instance values,
// as the batcher's layout prescribes).
struct RenderNodeRunContext
{
    GfxDevice* device = nullptr;
    bool dynamicBatching = false;
    InstancingBatcher* instancing = nullptr;
    const InstanceUnit* instanceUnits = nullptr;
    uint32_t instanceUnitCount = 0;
};

// Draws a run of compatible nodes with the vertex channels the pass reads: at least two entries, or
// one of an instanced pass (whose variant must draw instanced).
using RenderNodeBatchedDrawCallback = void (*)(const RenderNodeQueue& queue, const RenderNodeRunEntry* entries,
                                               uint32_t entryCount, uint32_t vertexChannels,
                                               const RenderNodeRunContext& context);
// Releases what the node's kind keeps in it, when its queue is cleared.
using RenderNodeCleanupCallback = void (*)(RenderNodeQueue& queue, uint32_t nodeIndex);

namespace RendererFlags
{
constexpr uint32_t kTypeMask = 0x3F;
constexpr uint32_t kShadowCastingShift = 6;
constexpr uint32_t kReceiveShadows = 1u << 8;
constexpr uint32_t kMotionVectorShift = 10;
constexpr uint32_t kCurrentlyVisible = 1u << 12;
constexpr uint32_t kReflectionProbeUsageShift = 13;
constexpr uint32_t kReflectionProbeUsageMask = 3u << kReflectionProbeUsageShift;
constexpr uint32_t kLightProbeUsageShift = 15;
constexpr uint32_t kLightProbeUsageMask = 7u << kLightProbeUsageShift;
constexpr uint32_t kDynamicOccludee = 1u << 18;
// Shadow-casting mode 1, receive shadows, motion-vector mode 1, dynamic occludee.
constexpr uint32_t kNewRendererDefaults = 0x40540;
} // namespace RendererFlags

// Bit 0 of customPropertiesFlags: customProperties points at one RenderNodeCustomProperties per material.
constexpr uint32_t kRenderNodeSeveralCustomProperties = 1u;
// A new renderer's sorting data: two 16-bit halves of 0x8000 below, bits 12..31 of the high word set.
constexpr uint64_t kDefaultSortingData = (uint64_t(0xFFFFF000u) << 32) | 0x80008000u;
constexpr uint16_t kNoLightmapIndex = 0xFFFF;

struct RenderNode
{
    // --- the renderer's transform and drawing data block ---
    Matrix4x4f localToWorld;
    Matrix4x4f secondMatrix;
    AABB worldAABB;
    AABB localAABB;
    int32_t transformType; // bit 2: odd negative scale
    uint32_t blockWord0;
    int16_t staticBatchFirstSubMesh;
    uint16_t staticBatchSubMeshCount; // 0: not part of a static batch
    uint32_t blockPadding;            // named, so copies and comparisons see no stray bytes
    uint64_t sortingData;
    Vector4f lightmapST;
    Vector4f realtimeLightmapST;
    uint16_t lightmapIndex;
    uint16_t realtimeLightmapIndex;
    uint32_t rendererFlags;
    uint32_t blockWord1;
    uint32_t blockWord2;
    // --- filled by the preparation ---
    uint32_t zeroWord;
    uint32_t layer;
    int32_t materialCount;
    uint32_t meshWord;
    uint16_t lodFade;
    uint8_t lodFadeMode;
    uint8_t lodMask;
    uint32_t zeroedWord;
    float sortingFudge; // added to the node's sort distance by the transparent sort
    uint32_t spareWord3;
    void* customProperties; // ShaderPropertySheet*, or RenderNodeCustomProperties* with the "several" bit
    uint32_t customPropertiesFlags;
    uint32_t customPropertiesValue;
    int16_t lightProbeProxyVolumeIndex;
    uint16_t tieValue; // the sorts' last tie-breaker between nodes
    int16_t probeAnchorIndex;
    int16_t probeAnchorImportance;
    AABB probeAnchorBounds;
    LightProbeSample lightProbeSample;
    RenderNodeMaterial* materials;
    void* customData;
    RenderNodeDrawCallback drawCallback;
    void* zeroedPointer;
    RenderNodeBatchedDrawCallback batchedDrawCallback;
    RenderNodeCleanupCallback cleanupCallback = nullptr; // a node sized but never written is cleared safely
    uint32_t drawFlags;
    uint32_t spareWord1;
    uint32_t instanceID;
    uint32_t spareWord2;
    BaseRenderer* renderer;
};

// Bytes of the renderer's data block at the start of every node.
constexpr size_t kRendererDataBlockSize = 248;

static_assert(sizeof(AABB) == 24 && sizeof(Matrix4x4f) == 64 && sizeof(Vector4f) == 16, "math record widths");
static_assert(offsetof(RenderNode, secondMatrix) == 64);
static_assert(offsetof(RenderNode, worldAABB) == 128);
static_assert(offsetof(RenderNode, localAABB) == 152);
static_assert(offsetof(RenderNode, transformType) == 176);
static_assert(offsetof(RenderNode, staticBatchFirstSubMesh) == 184);
static_assert(offsetof(RenderNode, sortingData) == 192);
static_assert(offsetof(RenderNode, lightmapST) == 200);
static_assert(offsetof(RenderNode, realtimeLightmapST) == 216);
static_assert(offsetof(RenderNode, lightmapIndex) == 232);
static_assert(offsetof(RenderNode, rendererFlags) == 236);
static_assert(offsetof(RenderNode, blockWord2) == 244);
static_assert(offsetof(RenderNode, zeroWord) == kRendererDataBlockSize);
static_assert(offsetof(RenderNode, layer) == 252);
static_assert(offsetof(RenderNode, meshWord) == 260);
static_assert(offsetof(RenderNode, lodFade) == 264);
static_assert(offsetof(RenderNode, lodMask) == 267);
static_assert(offsetof(RenderNode, customProperties) == 280);
static_assert(offsetof(RenderNode, lightProbeProxyVolumeIndex) == 296);
static_assert(offsetof(RenderNode, probeAnchorIndex) == 300);
static_assert(offsetof(RenderNode, probeAnchorBounds) == 304);
static_assert(offsetof(RenderNode, lightProbeSample) == 328);
static_assert(offsetof(RenderNode, materials) == 336);
static_assert(offsetof(RenderNode, drawCallback) == 352);
static_assert(offsetof(RenderNode, cleanupCallback) == 376);
static_assert(offsetof(RenderNode, drawFlags) == 384);
static_assert(offsetof(RenderNode, instanceID) == 392);
static_assert(offsetof(RenderNode, renderer) == 400);
static_assert(sizeof(RenderNode) == 408, "one fixed-size record per visible renderer");

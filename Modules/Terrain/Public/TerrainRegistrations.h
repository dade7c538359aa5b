#pragma once
// The shared state the terrain module brings: the node renderers' memory pools, the splat material's
// property names, the cached index-list slots, the terrain and tree shaders' property ids, the profiler
// markers and the tree wind manager. Nothing draws terrain in this build: these exist from the module's
// start to its end, and only the wind manager runs every frame.
//
// Threads: main thread.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class MemoryPool;
class SpeedTreeWindManager;

// The property and tag ids a splat-map material is built from.
struct SplatMaterialNames
{
    static constexpr int kListCount = 14;

    int32_t control = 0; // "_Control"
    dynamic_array<int32_t> lists[kListCount];
    int32_t dstBlend = 0; // "_DstBlend"
    int32_t splatCountTag = 0;
    int32_t nameTag = 0;
    int32_t formatTag = 0;
    int32_t sizeTag = 0;

    SplatMaterialNames();
};

// One cached index list of a patch's edge combination.
struct TerrainIndexList
{
    int32_t count = 0;
    uint16_t* buffer = nullptr;
};

struct TerrainIndexCache
{
    static constexpr int kSlotCount = 16;
    TerrainIndexList* slots[kSlotCount] = {};
};

namespace TerrainRegistrations
{
// The creation entries, in their orders: node pools (-1), the index cache (0), the wind manager and
// the splat names (1). Start runs them; Stop frees what they made, newest first, and clears the
// pointers below. A second Start or Stop does nothing.
void Start();
void Stop();
bool IsStarted();

MemoryPool* GetNodeRendererPool();
MemoryPool* GetBatchedNodeRendererPool();
MemoryPool* GetLocalWindPool();
const SplatMaterialNames* GetSplatMaterialNames();
const TerrainIndexCache* GetIndexCache();
// The property-sheet layout hashes of a wind-animated tree: "_WindEnabled" and the fifteen vectors, and
// the limited form with "_WindEnabled", "_ST_WindVector", "_ST_WindGlobal", "_ST_WindBranchAdherences".
uint32_t GetFullWindLayoutHash();
uint32_t GetLimitedWindLayoutHash();
} // namespace TerrainRegistrations

// The property ids the terrain and tree shaders take, made when the module starts.
struct TerrainPropertyIDs
{
    int32_t cutoff, normalmapGenSize, tilesScaleOffsets, heightmapTexture, normalmapTexture, mainTex, wind,
        windQuality, windEnabled, globalWindTime;
    int32_t patchInstanceData, heightmapRecipSize, heightmapScale;
    int32_t maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
    int32_t windVectors[15];
    int32_t windAnimation;
    int32_t treeLightDirections, treeLightColors, billboardCameraRight, billboardCameraUp, billboardCameraFront,
        billboardCameraPos, billboardDistances;
};
const TerrainPropertyIDs& GetTerrainPropertyIDs();
// "_ST_WindVector" to "_ST_WindFrondRipple", in block order.
extern const char* const kSpeedTreeWindVectorNames[15];

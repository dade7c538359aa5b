/*
 * Creates and frees the terrain module's shared objects through four registry entries and hands
 * out pointers to them. Start first declares the property ids and profiler markers, then lets the
 * registry run the create functions by order; Stop runs the matching free functions. Everything
 * sits in one static state, whose object pointers are set by the create functions and nulled by
 * the free functions, so a getter gives null while the module is stopped. In between, the player
 * loop calls WindUpdateStep, which passes the current time to the wind manager.
 */
#include "Modules/Terrain/Public/TerrainRegistrations.h"

#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"
#include "Runtime/Utilities/MemoryPool.h"

// The order has to match SpeedTreeWindVector: Declare stores the id of name i in windVectors[i],
// and the limited layout picks its vectors by index.
const char* const kSpeedTreeWindVectorNames[15] = {
    "_ST_WindVector",         "_ST_WindGlobal",      "_ST_WindBranch",       "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",     "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple",    "_ST_WindLeaf1Tumble", "_ST_WindLeaf1Twitch",  "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble",    "_ST_WindLeaf2Twitch", "_ST_WindFrondRipple",
};

namespace
{
constexpr uint32_t kPoolAlignment = 16;
// The node renderer records belong to terrain drawing, which this build has not: their blocks are sized
// for a patch's draw record (node, mesh slot, scale and offset, lod) and a batch of them.
constexpr uint32_t kNodeRendererBlock = 64;
constexpr uint32_t kBatchedNodeRendererBlock = 256;
constexpr uint32_t kNodeRendererBubble = 3600;
constexpr uint32_t kBatchedNodeRendererBubble = 17600;
constexpr uint32_t kLocalWindsPerBubble = 20;
// Lower orders are created first. The wind manager and the splat names share an order because
// neither uses the other.
constexpr int32_t kPoolOrder = -1;
constexpr int32_t kIndexCacheOrder = 0;
constexpr int32_t kWindAndSplatOrder = 1;
// Room for one "_WindEnabled" float and the vectors: 1 + 15 = 16 here, and 1 + 3 = 4 for the
// limited form.
constexpr int kWindLayoutCapacity = 16;
constexpr int kLimitedWindLayoutCapacity = 4;
constexpr uint16_t kTerrainProfilerCategory = 0;
constexpr uint16_t kTerrainMarkerFlags = 8;

// The object pointers are valid from Start to Stop. The two hashes and the declared flag are not
// reset by Stop, so they keep their values from one run of the module to the next.
struct State
{
    InitCleanupRegistry registry;
    InitCleanupNode poolNode, indexCacheNode, windNode, splatNode;
    MemoryPool* nodeRendererPool = nullptr;
    MemoryPool* batchedNodeRendererPool = nullptr;
    MemoryPool* localWindPool = nullptr;
    SpeedTreeWindManager* windManager = nullptr;
    SplatMaterialNames* splatNames = nullptr;
    TerrainIndexCache* indexCache = nullptr;
    uint32_t fullWindLayoutHash = 0;
    uint32_t limitedWindLayoutHash = 0;
    bool started = false;
    bool declared = false;
};
State s_State;
TerrainPropertyIDs s_PropertyIDs;
ProfilerMarker s_Markers[5];

// The player loop takes a plain function, so the manager is found through the static state. The
// time is narrowed to the float that Update takes.
void WindUpdateStep()
{
    if (s_State.windManager != nullptr)
        s_State.windManager->Update(static_cast<float>(GetTimeManager().GetCurTime()));
}

void CreatePools(void*)
{
    s_State.nodeRendererPool = QUARN_NEW_ARGS(MemoryPool, kMemTerrain, kMemTerrain, "QuadTreeNodeRenderer",
                                              kNodeRendererBlock, kNodeRendererBubble, kPoolAlignment);
    s_State.batchedNodeRendererPool =
        QUARN_NEW_ARGS(MemoryPool, kMemTerrain, kMemTerrain, "QuadTreeBatchedNodeRenderer", kBatchedNodeRendererBlock,
                       kBatchedNodeRendererBubble, kPoolAlignment);
}

void FreePools(void*)
{
    QUARN_DELETE(s_State.nodeRendererPool, kMemTerrain);
    QUARN_DELETE(s_State.batchedNodeRendererPool, kMemTerrain);
    s_State.nodeRendererPool = nullptr;
    s_State.batchedNodeRendererPool = nullptr;
}

void CreateIndexCache(void*)
{
    s_State.indexCache = QUARN_NEW(TerrainIndexCache, kMemDefault);
    // The loop variable is a reference to the pointer, so the new list lands in the cache's own
    // slot. A list starts with count 0 and a null buffer.
    for (TerrainIndexList*& slot : s_State.indexCache->slots)
        slot = QUARN_NEW(TerrainIndexList, kMemDefault);
}

void FreeIndexCache(void*)
{
    for (TerrainIndexList*& slot : s_State.indexCache->slots)
    {
        // The buffer goes first, because its address is read from the list that the next line
        // deletes.
        QUARN_FREE(kMemDefault, slot->buffer);
        QUARN_DELETE(slot, kMemDefault);
        slot = nullptr;
    }
    QUARN_DELETE(s_State.indexCache, kMemDefault);
    s_State.indexCache = nullptr;
}

// Fills a temporary sheet with the properties a wind-animated tree uses and reads the hash of its
// layout. The values are all zero since only the set of properties matters here. The ids come from
// s_PropertyIDs, so Declare must have run.
uint32_t WindLayoutHash(const int32_t* vectorNames, int vectorCount, int capacity)
{
    ShaderPropertySheet sheet(kMemTerrain);
    sheet.ReserveProperties(static_cast<size_t>(capacity));
    sheet.SetFloat(s_PropertyIDs.windEnabled, 0, 0.0f);
    for (int i = 0; i < vectorCount; ++i)
        sheet.SetVector(vectorNames[i], Vector4f(0.0f), 0);
    sheet.ComputeHash();
    return sheet.GetLayoutHash();
}

void CreateWindManager(void*)
{
    // The pool is made before the manager, which keeps a reference to it. The step is put into the
    // player loop only once the manager exists.
    s_State.localWindPool = QUARN_NEW_ARGS(MemoryPool, kMemTerrain, kMemTerrain, "SpeedTreeLocalWind",
                                           sizeof(SpeedTreeLocalWind), sizeof(SpeedTreeLocalWind) * kLocalWindsPerBubble,
                                           kPoolAlignment);
    s_State.windManager = QUARN_NEW_ARGS(SpeedTreeWindManager, kMemTerrain, kMemTerrain, *s_State.localWindPool);
    GetPlayerLoopStepTable().callbacks[kPreUpdateWindUpdate] = &WindUpdateStep;
    const int32_t* vectors = s_PropertyIDs.windVectors;
    s_State.fullWindLayoutHash = WindLayoutHash(vectors, 15, kWindLayoutCapacity);
    // Indices 0, 1 and 6 are "_ST_WindVector", "_ST_WindGlobal" and "_ST_WindBranchAdherences" in
    // the name table.
    const int32_t limited[3] = {vectors[0], vectors[1], vectors[6]};
    s_State.limitedWindLayoutHash = WindLayoutHash(limited, 3, kLimitedWindLayoutCapacity);
}

void FreeWindManager(void*)
{
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    // The slot is emptied only if it still holds this module's step, so a callback that someone
    // else has put there stays.
    if (table.callbacks[kPreUpdateWindUpdate] == &WindUpdateStep)
        table.callbacks[kPreUpdateWindUpdate] = nullptr;
    // The manager has to go before the pool: its destructor gives the remaining local winds back
    // to that pool.
    QUARN_DELETE(s_State.windManager, kMemTerrain);
    QUARN_DELETE(s_State.localWindPool, kMemTerrain);
    s_State.windManager = nullptr;
    s_State.localWindPool = nullptr;
}

void CreateSplatNames(void*)
{
    s_State.splatNames = QUARN_NEW(SplatMaterialNames, kMemTerrain);
}

void FreeSplatNames(void*)
{
    // The lists' storage is released while the object that holds them still exists.
    for (dynamic_array<int32_t>& list : s_State.splatNames->lists)
        list.clear_dealloc();
    QUARN_DELETE(s_State.splatNames, kMemTerrain);
    s_State.splatNames = nullptr;
}

// Gives the index the property name system has for the name, which is what the sheets and shaders
// are addressed by.
int32_t Id(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// What the module's source units declare once: property ids and markers.
void Declare()
{
    // Ids and markers are made once for the process. Stop leaves the flag set, so a later Start
    // skips this work and uses the same ids.
    if (s_State.declared)
        return;
    s_State.declared = true;
    TerrainPropertyIDs& p = s_PropertyIDs;
    p.cutoff = Id("_Cutoff");
    p.normalmapGenSize = Id("_TerrainNormalmapGenSize");
    p.tilesScaleOffsets = Id("_TerrainTilesScaleOffsets");
    p.heightmapTexture = Id("_TerrainHeightmapTexture");
    p.normalmapTexture = Id("_TerrainNormalmapTexture");
    p.mainTex = Id("_MainTex");
    p.wind = Id("_Wind");
    p.windQuality = Id("_WindQuality");
    p.windEnabled = Id("_WindEnabled");
    p.globalWindTime = Id("_GlobalWindTime");
    p.patchInstanceData = Id("_TerrainPatchInstanceData");
    p.heightmapRecipSize = Id("_TerrainHeightmapRecipSize");
    p.heightmapScale = Id("_TerrainHeightmapScale");
    p.maxDistanceSqr = Id("_maxDistanceSqr");
    p.cameraPosition = Id("_CameraPosition");
    p.waveAndDistance = Id("_WaveAndDistance");
    p.wavingTint = Id("_WavingTint");
    p.cameraRight = Id("_CameraRight");
    p.cameraUp = Id("_CameraUp");
    for (int i = 0; i < 15; ++i)
        p.windVectors[i] = Id(kSpeedTreeWindVectorNames[i]);
    p.windAnimation = Id("_ST_WindAnimation");
    p.treeLightDirections = Id("_TerrainTreeLightDirections");
    p.treeLightColors = Id("_TerrainTreeLightColors");
    p.billboardCameraRight = Id("_TreeBillboardCameraRight");
    p.billboardCameraUp = Id("_TreeBillboardCameraUp");
    p.billboardCameraFront = Id("_TreeBillboardCameraFront");
    p.billboardCameraPos = Id("_TreeBillboardCameraPos");
    p.billboardDistances = Id("_TreeBillboardDistances");
    const char* const markers[5] = {"Terrain.UpdateTreeBillboardTexture", "QuadTreeNode.Render",
                                    "Terrain.UpdateMaterials", "QuadTreeBatchNode.Render", "Terrain.GenerateBasemap"};
    for (int i = 0; i < 5; ++i)
        ProfilerMarker::Create(s_Markers[i], kTerrainProfilerCategory, markers[i], kTerrainMarkerFlags);
}
} // namespace

// Looks up the ids when the object is made. The fourteen lists stay empty and only get the terrain
// memory label, so that what is added later is counted there.
SplatMaterialNames::SplatMaterialNames()
    : control(Id("_Control")), dstBlend(Id("_DstBlend")), splatCountTag(ShaderTag("SplatCount").id),
      nameTag(ShaderTag("Name").id), formatTag(ShaderTag("Format").id), sizeTag(ShaderTag("Size").id)
{
    for (dynamic_array<int32_t>& list : lists)
        list.set_memory_label(kMemTerrain);
}

namespace TerrainRegistrations
{
void Start()
{
    if (s_State.started)
        return;
    // This has to come before the entries run, because CreateWindManager reads the property ids
    // for its layout hashes.
    Declare();
    InitCleanupRegistry& registry = s_State.registry;
    registry.AddNode(s_State.poolNode, &CreatePools, &FreePools, kPoolOrder, nullptr);
    registry.AddNode(s_State.indexCacheNode, &CreateIndexCache, &FreeIndexCache, kIndexCacheOrder, nullptr);
    registry.AddNode(s_State.windNode, &CreateWindManager, &FreeWindManager, kWindAndSplatOrder, nullptr);
    registry.AddNode(s_State.splatNode, &CreateSplatNames, &FreeSplatNames, kWindAndSplatOrder, nullptr);
    registry.RunInitializations();
    s_State.started = true;
}

void Stop()
{
    // Without this check a second Stop could run the free functions on pointers that are already
    // null, and FreeIndexCache reads through its pointer.
    if (!s_State.started)
        return;
    s_State.registry.RunCleanup();
    s_State.started = false;
}

bool IsStarted()
{
    return s_State.started;
}

// Null before the first Start and after Stop, like the other pointer getters here, so a caller
// must not keep the pointer past Stop.
MemoryPool* GetNodeRendererPool()
{
    return s_State.nodeRendererPool;
}

MemoryPool* GetBatchedNodeRendererPool()
{
    return s_State.batchedNodeRendererPool;
}

MemoryPool* GetLocalWindPool()
{
    return s_State.localWindPool;
}

const SplatMaterialNames* GetSplatMaterialNames()
{
    return s_State.splatNames;
}

const TerrainIndexCache* GetIndexCache()
{
    return s_State.indexCache;
}

// Zero until the first Start; the value then stays readable after Stop.
uint32_t GetFullWindLayoutHash()
{
    return s_State.fullWindLayoutHash;
}

uint32_t GetLimitedWindLayoutHash()
{
    return s_State.limitedWindLayoutHash;
}
} // namespace TerrainRegistrations

// The reference is to static storage and stays valid. The ids in it are zero until the first Start
// and are kept after Stop.
const TerrainPropertyIDs& GetTerrainPropertyIDs()
{
    return s_PropertyIDs;
}

SpeedTreeWindManager* GetSpeedTreeWindManager()
{
    return s_State.windManager;
}

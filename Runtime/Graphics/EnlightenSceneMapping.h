#pragma once
// The realtime-GI scene mapping of a scene's lightmap settings: which GI system each realtime-lit
// renderer belongs to (with its place in the system's atlas), the systems with their renderer runs
// and atlases, the scene's probe-set hashes and its terrains split into chunk systems. It is read
// with the scene, merged when scenes load additively and cut back when they unload; the realtime GI
// side queries it. No realtime GI solver runs on this host: the queries have no caller here.
// Threads: main thread.
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The realtime-GI scene mapping's stored entries.
struct EnlightenRendererInformation
{
    PPtr<Object> renderer;
    Vector4f dynamicLightmapSTInSystem;
    int32_t systemId = 0;
    Hash128 instanceHash;
    static const char* GetTypeString() { return "EnlightenRendererInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
struct EnlightenSystemInformation
{
    uint32_t rendererIndex = 0;
    uint32_t rendererSize = 0;
    int32_t atlasIndex = 0;
    int32_t atlasOffsetX = 0;
    int32_t atlasOffsetY = 0;
    Hash128 inputSystemHash;
    Hash128 radiositySystemHash;
    static const char* GetTypeString() { return "EnlightenSystemInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
struct EnlightenSystemAtlasInformation
{
    int32_t atlasSize = 0;
    Hash128 atlasHash;
    int32_t firstSystemId = 0;
    static const char* GetTypeString() { return "EnlightenSystemAtlasInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
struct EnlightenTerrainChunksInformation
{
    int32_t firstSystemId = 0;
    int32_t numChunksInX = 0;
    int32_t numChunksInY = 0;
    static const char* GetTypeString() { return "EnlightenTerrainChunksInformation"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One loaded scene's share of per-scene arrays: a primary range (here the systems; the lightmaps in
// the lightmap settings) and a secondary range (here the probe sets).
struct SceneDataRange
{
    int32_t sceneHandle = 0;
    uint32_t primaryStart = 0;
    uint32_t primaryCount = 0;
    uint32_t secondaryStart = 0;
    uint32_t secondaryCount = 0;
    friend bool operator==(const SceneDataRange&, const SceneDataRange&) = default;
};
// The index of the first range of the scene, or -1.
int32_t FindSceneRangeIndex(const dynamic_array<SceneDataRange>& ranges, int32_t sceneHandle);

// A packed index shift: the first index that moves in the low 32 bits, the signed change in the high
// 32 bits. kNoIndexShift moves nothing.
constexpr uint64_t kNoIndexShift = 0xFFFFFFFFull;
constexpr uint64_t MakeIndexShift(uint32_t start, int32_t delta)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(delta)) << 32) | start;
}
constexpr uint32_t GetIndexShiftStart(uint64_t shift)
{
    return static_cast<uint32_t>(shift & 0xFFFFFFFFull);
}
constexpr int32_t GetIndexShiftDelta(uint64_t shift)
{
    return static_cast<int32_t>(static_cast<uint32_t>(shift >> 32));
}

// "EnlightenSceneMapping": five vectors; the scene ranges and the renderer lookup are not stored.
class EnlightenSceneMapping
{
public:
    EnlightenSceneMapping();

    // --- queries (none logs; absent entries give null, -1, false or a zero hash) ---
    const EnlightenRendererInformation* FindRendererInformation(int32_t rendererInstanceID) const;
    Hash128 GetRendererInputSystemHash(int32_t rendererInstanceID) const;
    const EnlightenRendererInformation* GetSystemFirstRenderer(int32_t systemIndex) const;
    uint32_t GetSystemRendererCount(int32_t systemIndex) const;
    int32_t FindSystemIndexByInputHash(const Hash128& hash) const;
    const EnlightenSystemInformation* FindSystemByInputHash(const Hash128& hash) const;
    const EnlightenSystemAtlasInformation* GetSystemAtlas(const EnlightenSystemInformation* system) const;
    const EnlightenSystemAtlasInformation* FindSystemAtlasByInputHash(const Hash128& hash) const;
    void CollectRadiositySystemHashes(dynamic_array<Hash128>& out) const;
    void CollectProbesetHashes(dynamic_array<Hash128>& out) const;
    bool FindTerrainChunksByInputHash(const Hash128& hash, int32_t& columns, int32_t& rows) const;
    // columns and rows may be null.
    bool FindTerrainChunksByRenderer(int32_t rendererInstanceID, int32_t& firstSystem, int32_t* columns,
                                     int32_t* rows) const;
    // The scale (1/columns, 1/rows) and offset of the terrain's chunk whose system has the hash.
    bool GetTerrainChunkLightmapST(int32_t rendererInstanceID, const Hash128& inputHash, Vector4f& scaleOffset) const;
    // The entry's scale-offset; for a renderer whose realtime lightmap UVs come already transformed
    // by its own realtime scale-offset, re-expressed relative to that one.
    static Vector4f GetRendererLightmapSTInSystem(bool rendererUVsPreTransformed, const Vector4f& rendererRealtimeST,
                                                  const EnlightenRendererInformation& entry);

    // --- changes ---
    // One range for the scene holding every system and probe set (none when both are empty).
    void ResetSceneRangesToScene(int32_t sceneHandle);
    // Appends a loaded scene's mapping with its indices moved past the existing entries.
    void MergeSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& loaded);
    // Removes the range's systems (with their renderers, atlases and terrains) and probe sets; the
    // result is the shift the renderers' realtime lightmap indices take.
    uint64_t RemoveSceneMapping(size_t rangeIndex);
    // The sorted (instance ID, entry) pairs; a renderer listed twice keeps its first entry.
    void RebuildRendererLookup();

    const dynamic_array<SceneDataRange>& GetSceneRanges() const { return m_SceneRanges; }

    dynamic_array<EnlightenRendererInformation> m_Renderers;
    dynamic_array<EnlightenSystemInformation> m_Systems;
    dynamic_array<Hash128> m_Probesets;
    dynamic_array<EnlightenSystemAtlasInformation> m_SystemAtlases;
    dynamic_array<EnlightenTerrainChunksInformation> m_TerrainChunks;
    static const char* GetTypeString() { return "EnlightenSceneMapping"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    struct RendererLookupEntry
    {
        int32_t instanceID;
        uint32_t index;
    };
    dynamic_array<SceneDataRange> m_SceneRanges;
    dynamic_array<RendererLookupEntry> m_RendererLookup;
};

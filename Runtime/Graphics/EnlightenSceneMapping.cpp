/*
 * Keeps several arrays that refer to each other by index and answers lookups by renderer ID,
 * system hash or terrain. A renderer names its system, a system names its first renderer and its
 * atlas, and atlases and terrains name their first system, so adding or removing entries means
 * moving indices in the other arrays too. MergeSceneMapping appends a scene's entries and records
 * where they start; RemoveSceneMapping uses that record to cut them out and close the gap. The
 * renderer lookup is derived from m_Renderers and is rebuilt after reading, merging and removing.
 */
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <algorithm>

namespace EnlightenSceneMappingCpp
{
// Clamps first before count, so the subtraction cannot wrap and the erase stays inside the array.
// With 5 elements, first 3 and count 10 erase 2; first 8 becomes 5 and erases none. Callers that
// need the real number removed compare sizes before and after.
template <class T> void EraseRange(dynamic_array<T>& array, size_t first, size_t count)
{
    first = std::min(first, array.size());
    count = std::min(count, array.size() - first);
    array.erase(array.begin() + first, array.begin() + first + count);
}

template <class T> void AppendAll(dynamic_array<T>& to, const dynamic_array<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}
} // namespace EnlightenSceneMappingCpp

// Merging does not check for a handle that is already listed, so a scene may have two ranges and
// the earlier one is found. A -1 passed on to RemoveSceneMapping becomes a huge size_t there and
// fails its bounds check.
int32_t FindSceneRangeIndex(const dynamic_array<SceneDataRange>& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int32_t>(i);
    return -1;
}

// One function serves both directions, so reading and writing visit the fields in the same order.
template <class TransferFunction> void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}
// The header only declares the template, so the instantiations have to come from the file that
// holds its body.
QUARN_INSTANTIATE_TRANSFER(EnlightenRendererInformation)

template <class TransferFunction> void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}
QUARN_INSTANTIATE_TRANSFER(EnlightenSystemInformation)

template <class TransferFunction> void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}
QUARN_INSTANTIATE_TRANSFER(EnlightenSystemAtlasInformation)

template <class TransferFunction> void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}
QUARN_INSTANTIATE_TRANSFER(EnlightenTerrainChunksInformation)

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemRenderer)
    , m_Systems(kMemRenderer)
    , m_Probesets(kMemRenderer)
    , m_SystemAtlases(kMemRenderer)
    , m_TerrainChunks(kMemRenderer)
    , m_SceneRanges(kMemRenderer)
    , m_RendererLookup(kMemRenderer)
{
}

// Reading fills the five arrays but leaves m_SceneRanges as it was. ResetSceneRangesToScene has to
// follow before the entries just read can be removed as a scene's range.
template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Align();
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Align();
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Align();
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    transfer.Align();
    // The lookup is not stored, and without this step FindRendererInformation would search the
    // pairs of the earlier contents.
    if constexpr (TransferFunction::IsReading())
        RebuildRendererLookup();
}
QUARN_INSTANTIATE_TRANSFER(EnlightenSceneMapping)


void EnlightenSceneMapping::RebuildRendererLookup()
{
    m_RendererLookup.clear();
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererLookup.push_back(RendererLookupEntry{m_Renderers[i].renderer.GetInstanceID(), static_cast<uint32_t>(i)});
    // The stable sort keeps entries with equal IDs in m_Renderers order, which lets unique drop
    // the later ones. IDs 7, 3, 7 at indices 0, 1, 2 sort to (3,1), (7,0), (7,2), and (7,2) is
    // dropped.
    std::stable_sort(m_RendererLookup.begin(), m_RendererLookup.end(),
                     [](const RendererLookupEntry& a, const RendererLookupEntry& b) { return a.instanceID < b.instanceID; });
    auto last = std::unique(m_RendererLookup.begin(), m_RendererLookup.end(),
                            [](const RendererLookupEntry& a, const RendererLookupEntry& b) { return a.instanceID == b.instanceID; });
    m_RendererLookup.resize(static_cast<size_t>(last - m_RendererLookup.begin()));
}

// Binary search over the lookup, which must match m_Renderers. That array is public, so code that
// changes it directly has to call RebuildRendererLookup afterwards. The returned pointer points
// into m_Renderers and should not be held across a merge or removal.
const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(int32_t rendererInstanceID) const
{
    auto found = std::lower_bound(m_RendererLookup.begin(), m_RendererLookup.end(), rendererInstanceID,
                                  [](const RendererLookupEntry& entry, int32_t id) { return entry.instanceID < id; });
    // lower_bound gives the first ID not below the wanted one, so equality still has to be tested.
    // The index test catches a lookup that outlived a shrunken m_Renderers, but not one whose
    // entries merely moved.
    if (found == m_RendererLookup.end() || found->instanceID != rendererInstanceID || found->index >= m_Renderers.size())
        return nullptr;
    return &m_Renderers[found->index];
}

Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(int32_t rendererInstanceID) const
{
    const EnlightenRendererInformation* entry = FindRendererInformation(rendererInstanceID);
    if (entry == nullptr || entry->systemId < 0 || static_cast<size_t>(entry->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[entry->systemId].inputSystemHash;
}

// Relies on a system's renderers forming one run in m_Renderers that starts at rendererIndex. Null
// covers both a bad system index and a start past the end of the array.
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return nullptr;
    const uint32_t first = m_Systems[systemIndex].rendererIndex;
    return first < m_Renderers.size() ? &m_Renderers[first] : nullptr;
}

// Returns the stored run length as it is, without comparing it to the size of m_Renderers.
uint32_t EnlightenSceneMapping::GetSystemRendererCount(int32_t systemIndex) const
{
    if (systemIndex < 0 || static_cast<size_t>(systemIndex) >= m_Systems.size())
        return 0;
    return m_Systems[systemIndex].rendererSize;
}

// Linear scan, so when two systems share an input hash the one with the lower index wins.
int32_t EnlightenSceneMapping::FindSystemIndexByInputHash(const Hash128& hash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == hash)
            return static_cast<int32_t>(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystemByInputHash(const Hash128& hash) const
{
    const int32_t index = FindSystemIndexByInputHash(hash);
    return index >= 0 ? &m_Systems[index] : nullptr;
}

// Accepts null so that the result of FindSystemByInputHash can be passed straight in.
const EnlightenSystemAtlasInformation* EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || static_cast<size_t>(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[system->atlasIndex];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlasByInputHash(const Hash128& hash) const
{
    return GetSystemAtlas(FindSystemByInputHash(hash));
}

// The output keeps system order and duplicates, so out[i] belongs to m_Systems[i].
void EnlightenSceneMapping::CollectRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    out.clear();
    for (const EnlightenSystemInformation& system : m_Systems)
        out.push_back(system.radiositySystemHash);
}

void EnlightenSceneMapping::CollectProbesetHashes(dynamic_array<Hash128>& out) const
{
    out.assign(m_Probesets.begin(), m_Probesets.end());
}

// Compares the hash with the terrain's first system alone; the hash of a later chunk does not
// match here. On false, columns and rows keep the caller's values.
bool EnlightenSceneMapping::FindTerrainChunksByInputHash(const Hash128& hash, int32_t& columns, int32_t& rows) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        if (terrain.firstSystemId < 0 || static_cast<size_t>(terrain.firstSystemId) >= m_Systems.size() ||
            !(m_Systems[terrain.firstSystemId].inputSystemHash == hash))
            continue;
        columns = terrain.numChunksInX;
        rows = terrain.numChunksInY;
        return true;
    }
    return false;
}

// A terrain is recognised by the first renderer of its first system. On false, none of the outputs
// is written.
bool EnlightenSceneMapping::FindTerrainChunksByRenderer(int32_t rendererInstanceID, int32_t& firstSystem,
                                                        int32_t* columns, int32_t* rows) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(terrain.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != rendererInstanceID)
            continue;
        firstSystem = terrain.firstSystemId;
        if (columns != nullptr)
            *columns = terrain.numChunksInX;
        if (rows != nullptr)
            *rows = terrain.numChunksInY;
        return true;
    }
    return false;
}

bool EnlightenSceneMapping::GetTerrainChunkLightmapST(int32_t rendererInstanceID, const Hash128& inputHash,
                                                      Vector4f& scaleOffset) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(terrain.firstSystemId);
        const int32_t columns = terrain.numChunksInX;
        const int32_t rows = terrain.numChunksInY;
        // Empty grids are skipped here, which also keeps the divisions by columns and rows below
        // away from zero.
        if (first == nullptr || first->renderer.GetInstanceID() != rendererInstanceID || columns <= 0 || rows <= 0)
            continue;
        // Widened to 64 bits before multiplying, so two large stored counts cannot overflow.
        const int64_t chunks = static_cast<int64_t>(columns) * rows;
        for (int64_t j = 0; j < chunks; ++j)
        {
            const int64_t system = terrain.firstSystemId + j;
            // Chunk systems follow each other from firstSystemId. A grid that claims more chunks
            // than there are systems ends here, and the search goes on with the next terrain.
            if (system >= static_cast<int64_t>(m_Systems.size()))
                break;
            if (!(m_Systems[system].inputSystemHash == inputHash))
                continue;
            const float w = 1.0f / static_cast<float>(columns);
            const float h = 1.0f / static_cast<float>(rows);
            // Chunks are numbered row by row. With 4 columns and 2 rows, chunk 6 is column 2, row
            // 1, giving scale (0.25, 0.5) and offset (0.5, 0.5).
            scaleOffset = Vector4f(w, h, static_cast<float>(j % columns) * w, static_cast<float>(j / columns) * h);
            return true;
        }
    }
    return false;
}

Vector4f EnlightenSceneMapping::GetRendererLightmapSTInSystem(bool rendererUVsPreTransformed,
                                                              const Vector4f& rendererRealtimeST,
                                                              const EnlightenRendererInformation& entry)
{
    const Vector4f& st = entry.dynamicLightmapSTInSystem;
    if (!rendererUVsPreTransformed)
        return st;
    // Solves for the transform that, applied after r, equals st applied to the raw UV; r.x and r.y
    // must not be zero. For st scale 0.5, offset 0.25 and r scale 0.25, offset 0.5, the result is
    // scale 2, offset -0.75. A raw u of 1 becomes 0.75 through r, then 0.75 again, the same as 0.5
    // + 0.25.
    const Vector4f& r = rendererRealtimeST;
    return Vector4f(st.x / r.x, st.y / r.y, st.z - st.x * r.z / r.x, st.w - st.y * r.w / r.y);
}

// Discards the ranges held so far, so it suits a mapping that holds a single scene's data.
void EnlightenSceneMapping::ResetSceneRangesToScene(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (m_Systems.empty() && m_Probesets.empty())
        return;
    m_SceneRanges.push_back(SceneDataRange{sceneHandle, 0, static_cast<uint32_t>(m_Systems.size()), 0,
                                           static_cast<uint32_t>(m_Probesets.size())});
}

void EnlightenSceneMapping::MergeSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& loaded)
{
    using namespace EnlightenSceneMappingCpp;
    // The counts are taken before anything is appended, because they are both the start of the new
    // entries and the amount their indices move. With 10 renderers and 4 systems present, a loaded
    // system 0 whose rendererIndex is 3 becomes system 4 with rendererIndex 13.
    const uint32_t renderers = static_cast<uint32_t>(m_Renderers.size());
    const uint32_t systems = static_cast<uint32_t>(m_Systems.size());
    const uint32_t probeSets = static_cast<uint32_t>(m_Probesets.size());
    const int32_t atlases = static_cast<int32_t>(m_SystemAtlases.size());
    const size_t terrains = m_TerrainChunks.size();
    // Recorded even when the loaded mapping is empty, unlike in ResetSceneRangesToScene. New
    // ranges go to the end, so their order follows the order of the data, which RemoveSceneMapping
    // depends on.
    m_SceneRanges.push_back(SceneDataRange{sceneHandle, systems, static_cast<uint32_t>(loaded.m_Systems.size()),
                                           probeSets, static_cast<uint32_t>(loaded.m_Probesets.size())});
    AppendAll(m_Renderers, loaded.m_Renderers);
    AppendAll(m_Systems, loaded.m_Systems);
    AppendAll(m_SystemAtlases, loaded.m_SystemAtlases);
    AppendAll(m_TerrainChunks, loaded.m_TerrainChunks);
    AppendAll(m_Probesets, loaded.m_Probesets);
    // The loops start at the old counts, since the entries before them already hold merged
    // indices.
    for (size_t i = renderers; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += static_cast<int32_t>(systems);
    for (size_t i = systems; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += renderers;
        m_Systems[i].atlasIndex += atlases;
    }
    for (size_t i = static_cast<size_t>(atlases); i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += static_cast<int32_t>(systems);
    for (size_t i = terrains; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += static_cast<int32_t>(systems);
    RebuildRendererLookup();
}

// Works in a fixed order: measure what the range's systems own, erase it, then lower the indices
// of what followed. Indices into arrays cut here, and pointers got from the queries, are stale
// afterwards.
uint64_t EnlightenSceneMapping::RemoveSceneMapping(size_t rangeIndex)
{
    using namespace EnlightenSceneMappingCpp;
    if (rangeIndex >= m_SceneRanges.size())
        return kNoIndexShift;
    // Copied, because the element is erased two lines further on; wasLast likewise has to be
    // worked out before the size changes.
    const SceneDataRange range = m_SceneRanges[rangeIndex];
    const bool wasLast = rangeIndex + 1 == m_SceneRanges.size();
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    const uint32_t s = range.primaryStart;
    // A damaged range is cut to the systems that exist.
    const uint32_t n = s < m_Systems.size() ? std::min<uint32_t>(range.primaryCount, static_cast<uint32_t>(m_Systems.size()) - s) : 0;
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t atlasesRemoved = 0;
    if (n > 0)
    {
        // Treats the range's renderers as one run, from the first system's start to the last
        // system's end. If the two systems removed start at renderers 5 and 8 with sizes 3 and 4,
        // the run is 5 up to 12, so 7 renderers go. These values are read before m_Systems is
        // erased, as lastSystem refers into it.
        const uint32_t firstRenderer = m_Systems[s].rendererIndex;
        const EnlightenSystemInformation& lastSystem = m_Systems[s + n - 1];
        const uint32_t endRenderer = lastSystem.rendererIndex + lastSystem.rendererSize;
        const uint32_t removedRenderers = endRenderer > firstRenderer ? endRenderer - firstRenderer : 0;
        lo = static_cast<int32_t>(m_SystemAtlases.size());
        // Has to run while the systems still exist, since their atlas indices are lost with them.
        for (uint32_t i = s; i < s + n; ++i)
        {
            lo = std::min(lo, m_Systems[i].atlasIndex);
            hi = std::max(hi, m_Systems[i].atlasIndex);
        }
        const size_t renderersBefore = m_Renderers.size();
        EraseRange(m_Renderers, firstRenderer, removedRenderers);
        // EraseRange may remove fewer than asked, so the later systems move by the number that
        // really went.
        const uint32_t renderersRemoved = static_cast<uint32_t>(renderersBefore - m_Renderers.size());
        EraseRange(m_Systems, s, n);
        // A system without an atlas (a negative index) takes none with it.
        lo = std::max(lo, 0);
        if (lo <= hi)
            EraseRange(m_SystemAtlases, static_cast<size_t>(lo), static_cast<size_t>(hi - lo + 1));
        atlasesRemoved = lo <= hi ? hi + 1 - lo : 0;
        // The renderers after the erased run now begin at firstRenderer. They belong to later
        // systems, which have moved down by n.
        for (size_t i = std::min<size_t>(firstRenderer, m_Renderers.size()); i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= static_cast<int32_t>(n);
        for (size_t i = s; i < m_Systems.size(); ++i)
        {
            m_Systems[i].rendererIndex -= renderersRemoved;
            m_Systems[i].atlasIndex -= atlasesRemoved;
        }
        for (size_t i = static_cast<size_t>(lo); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= static_cast<int32_t>(n);
        // With s 4 and n 3, a terrain starting at system 5 is dropped, one at 9 moves to 6 and one
        // at 2 stays. After an erase i is not advanced, because the next terrain has slid into its
        // place.
        for (size_t i = 0; i < m_TerrainChunks.size();)
        {
            const int32_t first = m_TerrainChunks[i].firstSystemId;
            if (first >= static_cast<int32_t>(s) && first < static_cast<int32_t>(s + n))
            {
                m_TerrainChunks.erase(m_TerrainChunks.begin() + i);
                continue;
            }
            if (first >= static_cast<int32_t>(s + n))
                m_TerrainChunks[i].firstSystemId -= static_cast<int32_t>(n);
            ++i;
        }
    }
    // Probe sets are handled apart from the systems, so a scene that has probe sets but no systems
    // is still removed. The real number erased is again measured by size.
    const size_t probeSetsBefore = m_Probesets.size();
    if (range.secondaryCount > 0)
        EraseRange(m_Probesets, range.secondaryStart, range.secondaryCount);
    const uint32_t m = static_cast<uint32_t>(probeSetsBefore - m_Probesets.size());
    // The range itself is already gone, so rangeIndex now names the one that followed it. Empty
    // ranges keep their old start, as a removal takes nothing from a range whose count is zero.
    for (size_t i = rangeIndex; i < m_SceneRanges.size(); ++i)
    {
        SceneDataRange& later = m_SceneRanges[i];
        if (later.primaryCount > 0)
            later.primaryStart -= n;
        if (later.secondaryCount > 0)
            later.secondaryStart -= m;
    }
    RebuildRendererLookup();
    // After the last range there is no later scene whose atlas indices could move. Otherwise,
    // removing atlases 2 to 4 gives start 5 and change -3, so old index 7 becomes 4.
    if (n == 0 || wasLast || atlasesRemoved == 0)
        return kNoIndexShift;
    return MakeIndexShift(static_cast<uint32_t>(hi + 1), -atlasesRemoved);
}

// The runtime manager's albedo and emission updates: the queued systems' materials rendered into their
// albedo and emissive texture data, the kit's buffers filled from those, one renderer's emission set
// without rendering, and the buffers handed to the kit's systems.
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GI/GIAlbedoRenderer.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "StandIns/LightingKit/Materials.h"

#include <algorithm>
#include <cstring>

namespace
{
// An emission texel is this many 16-bit values, 8 bytes in all. The synchronous render sizes its
// emission buffer with this count but copies out kTexelEmissiveBytes per texel, so that constant
// must not exceed 8 or the copy would read past the buffer.
constexpr size_t kTexelChannels = 4;
// Systems render at twice their size and come back through one halving and one dilation pass.
constexpr int32_t kRenderScale = 2;
// One halving undoes a render scale of 2: a 32x16 system renders at 64x32 and comes back as 32x16.
// Change this together with kRenderScale, since the result is written into texture data of the
// system's own size.
constexpr int32_t kHalvings = 1;
constexpr int32_t kDilationPasses = 1;
constexpr int32_t kKitTextureOption = 1;
constexpr double kMillisecondsPerSecond = 1000.0;

// Handed by pointer to the command that ApplyAlbedo enqueues, so the system takes its new buffers
// when the kit runs that command and not at the moment of the call.
void SetSystemAlbedo(Enlighten::BaseSystem& system, const Enlighten::SystemAlbedoData& data)
{
    system.SetAlbedoData(data);
}

// The system's objects in mapping order, with their realtime lightmap scale-offsets; terrains have no
// renderer here and keep the identity texture scale-offset.
dynamic_array<GIRenderEntry> BuildRenderEntries(const EnlightenSceneMapping& mapping,
                                                const EnlightenSystemInformation& system)
{
    dynamic_array<GIRenderEntry> entries(kMemTempAlloc);
    for (uint32_t i = 0; i < system.rendererSize; ++i)
    {
        // rendererIndex is the system's first slot in the mapping's shared renderer array and
        // rendererSize its length: index 10 with size 3 covers slots 10, 11 and 12. A range that
        // runs past the array is cut short, and the system renders with the entries that exist.
        const size_t index = static_cast<size_t>(system.rendererIndex) + i;
        if (index >= mapping.m_Renderers.size())
            break;
        GIRenderEntry entry;
        entry.instanceID = mapping.m_Renderers[index].renderer.GetInstanceID();
        // The entry is added even when the ID no longer leads to a live renderer; only its
        // scale-offset then stays at the default. The entries therefore keep the mapping's order
        // and count.
        if (const BaseRenderer* renderer = dynamic_cast<const BaseRenderer*>(FindLiveObject(entry.instanceID)))
            entry.lightmapST = renderer->GetDataBlock().realtimeLightmapST;
        entries.push_back(entry);
    }
    return entries;
}

// Builds the working memory on first use; false when any part is missing or cannot be built.
bool HasMaterialBuffers(RadiosityData& data)
{
    // The material data is tested first, so none of the later getters runs for a system without
    // it. After a true result the callers read the raw fields of data, such as albedoTextureData,
    // without checking them again.
    return data.clusterAlbedoWorkspaceMaterialData != nullptr && GetAlbedoTextureData(data) != nullptr &&
           GetEmissiveTextureData(data) != nullptr && GetAlbedoBuffer(data) != nullptr &&
           GetEmissiveBuffer(data) != nullptr && GetDynamicMaterialWorkspace(data) != nullptr;
}

// Describes rows packed without padding: the stride is the width times the texel size, so 32
// texels of 4 bytes give 128.
Enlighten::InputTextureSamplePoint TextureOf(const void* texels, int32_t width, int32_t height, size_t texelBytes)
{
    return Enlighten::InputTextureSamplePoint{texels, width, height, static_cast<int32_t>(width * texelBytes)};
}
} // namespace

double EnlightenRuntimeManager::RealMaterialClock()
{
    // Budgets are given in milliseconds, so the seconds since startup are scaled to match: 0.25
    // becomes 250.
    return GetTimeSinceStartup() * kMillisecondsPerSecond;
}

void EnlightenRuntimeManager::SetMaterialClock(MaterialClock clock)
{
    // Null puts the real clock back, so the pointer stored here is never null and the update loops
    // can call it unchecked.
    m_MaterialClock = clock != nullptr ? clock : &RealMaterialClock;
}

// Works through the queue until it is done or the budget is spent, and adds each system whose kit
// buffers were refilled to m_DirtyAlbedoSystems. False asks for another call. On the synchronous
// path true means the queue is empty; on the asynchronous one it means only that every queued
// system was visited, and some may still be waiting for their readback.
bool EnlightenRuntimeManager::ProcessPendingMaterials(double budgetMs)
{
    if (m_PendingMaterialSystems.empty())
        return true;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // Without lightmap settings there is no scene mapping to render from; the queue is kept for a
    // later call.
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = const_cast<LightmapSettings*>(settings)->GetEnlightenSceneMapping();
    const bool withEmission = AreRealtimeLightmapsEnabled();
    const IGIMetaRenderer* renderer = GetGIMetaRenderer();
    // The asynchronous path needs both the manager's switch and a renderer that can read back
    // asynchronously. In any other case the systems render synchronously below, and a missing
    // renderer is dealt with in RenderSystemMaterials.
    if (m_AsyncMaterialUpdates && renderer != nullptr && renderer->SupportsAsyncReadback())
        return ProcessPendingMaterialsAsync(mapping, withEmission, budgetMs);
    const double start = m_MaterialClock();
    while (!m_PendingMaterialSystems.empty())
    {
        // Taken by value, because the erase below would invalidate a reference into the queue.
        const Hash128 guid = m_PendingMaterialSystems.front();
        // A system that fails to render is still removed from the queue, so it cannot block those
        // behind it. It just does not become dirty, and its failure does not affect the return
        // value.
        if (RenderSystemMaterials(guid, mapping, withEmission))
            SortedInsert(m_DirtyAlbedoSystems, guid);
        m_PendingMaterialSystems.erase(m_PendingMaterialSystems.begin());
        // The budget is tested after the work, so each call handles at least one system even with
        // a budget of zero. With a budget of 2 ms and systems that take 1.5 ms each, the first
        // ends at 1.5 and the loop goes on, the second ends at 3.0 and it stops.
        if (m_MaterialClock() - start >= budgetMs)
            return m_PendingMaterialSystems.empty();
    }
    return true;
}

// A system needs at least two visits: the first starts its render and stores a record, later ones
// poll that record until it settles. Meanwhile the system stays in the queue and the loop steps
// past it, so several readbacks can be in flight at once.
bool EnlightenRuntimeManager::ProcessPendingMaterialsAsync(const EnlightenSceneMapping& mapping, bool withEmission,
                                                           double budgetMs)
{
    const double start = m_MaterialClock();
    size_t index = 0;
    while (index < m_PendingMaterialSystems.size())
    {
        const Hash128 guid = m_PendingMaterialSystems[index];
        // The presence of a record is the system's whole state: none means the render has not been
        // started, one means it is in flight.
        const auto found = m_MaterialReadbacks.find(guid);
        // A system whose render cannot start, or whose readback failed, leaves the queue: it would
        // otherwise be retried, or waited for, every frame without end.
        bool leaves = false;
        if (found == m_MaterialReadbacks.end())
        {
            // Held by pointer so that the record keeps its address while others enter and leave
            // the map; the readback was requested into this very object.
            auto made = std::make_unique<GIReadbackRecord>();
            // Remembered for the life of the readback. If realtime lightmaps are switched on or
            // off in the meantime, the polling and the completion still expect exactly the images
            // that were requested.
            made->withEmission = withEmission;
            GIReadbackRecord& record = *made;
            const auto inserted = m_MaterialReadbacks.emplace(guid, std::move(made)).first;
            if (!RenderSystemMaterials(guid, mapping, record.withEmission, &record))
            {
                // The start can fail at the emission request with the albedo request already made,
                // so the record is released before it is destroyed.
                ReleaseReadbackRecord(record);
                m_MaterialReadbacks.erase(inserted);
                leaves = true;
            }
        }
        else
        {
            GIReadbackRecord& record = *found->second;
            // Both images must settle before the record is judged. Emission that was never
            // requested counts as done, which leaves the decision to albedo alone.
            const int32_t albedo = record.albedo.Update(false);
            const int32_t emission =
                record.withEmission ? record.emission.Update(false) : AsyncGPUReadbackBuffer::kStatusDone;
            const bool pending =
                albedo == AsyncGPUReadbackBuffer::kStatusPending || emission == AsyncGPUReadbackBuffer::kStatusPending;
            if (!pending)
            {
                // Any settled status other than done is a failure: the texels are not used, the
                // system is not marked dirty, and it leaves the queue all the same.
                const bool done =
                    albedo == AsyncGPUReadbackBuffer::kStatusDone && emission == AsyncGPUReadbackBuffer::kStatusDone;
                if (done && CompleteMaterialReadback(guid, record))
                    SortedInsert(m_DirtyAlbedoSystems, guid);
                // Must follow CompleteMaterialReadback, which reads the texels out of the record's
                // buffers.
                ReleaseReadbackRecord(record);
                m_MaterialReadbacks.erase(found);
                leaves = true;
            }
        }
        // Erasing moves the next system into the current slot, so the index advances only when the
        // system stays. With A, B, C queued and B leaving at index 1, C is next at index 1.
        if (leaves)
            m_PendingMaterialSystems.erase(m_PendingMaterialSystems.begin() + static_cast<ptrdiff_t>(index));
        else
            ++index;
        // Out of time: true only if the system just handled was the last one. The next call starts
        // again at the front of the queue, so the oldest readbacks are polled first.
        if (m_MaterialClock() - start >= budgetMs)
            return index >= m_PendingMaterialSystems.size();
    }
    return true;
}

// Goes from the guid to the data hash and from there to the data. This is more than a lookup, as
// HasMaterialBuffers builds the working memory on first use. The width and height are meant to be
// used only when the result is not null; an empty output size counts as not renderable.
RadiosityData* EnlightenRuntimeManager::FindRenderableSystemData(const Hash128& guid, int32_t& width, int32_t& height)
{
    const auto hash = m_SystemHashByGuid.find(guid);
    RadiosityData* data = hash == m_SystemHashByGuid.end() ? nullptr : m_DataManager.FindSystemData(hash->second);
    if (data == nullptr || !HasMaterialBuffers(*data) || !GetSystemOutputSize(*data, width, height) || width <= 0 ||
        height <= 0)
        return nullptr;
    return data;
}

bool EnlightenRuntimeManager::CompleteMaterialReadback(const Hash128& guid, const GIReadbackRecord& record)
{
    // The system may have left the kit, or changed, while its readback was in flight.
    int32_t width = 0;
    int32_t height = 0;
    RadiosityData* data = FindRenderableSystemData(guid, width, height);
    if (data == nullptr)
        return false;
    const int32_t renderWidth = width * kRenderScale;
    const int32_t renderHeight = height * kRenderScale;
    const size_t renderTexels = static_cast<size_t>(renderWidth) * static_cast<size_t>(renderHeight);
    // The texels were requested at the size the system had then. A 32x16 system expects 64x32, or
    // 2048, texels here; any other amount means its size has changed, and the post-processing
    // would read the image with the wrong dimensions.
    if (record.albedo.GetData() == nullptr ||
        record.albedo.GetLayerSize() != renderTexels * Enlighten::kTexelAlbedoBytes)
        return false;
    // Tested before either image is written, so unusable emission leaves the system's albedo
    // texels as they were.
    if (record.withEmission && (record.emission.GetData() == nullptr ||
                                record.emission.GetLayerSize() != renderTexels * Enlighten::kTexelEmissiveBytes))
        return false;
    const uint32_t* chart = data->chartMask != nullptr ? data->chartMask->values : nullptr;
    // Writes straight into the system's own texture data, brought down from render size to width
    // by height. The chart mask is optional and passed as null when the system has none.
    PostProcessAlbedoImage(static_cast<const uint8_t*>(record.albedo.GetData()), renderWidth, renderHeight,
                           static_cast<uint8_t*>(data->albedoTextureData), kHalvings, kDilationPasses, true, chart);
    if (record.withEmission)
        PostProcessEmissionImage(static_cast<const uint16_t*>(record.emission.GetData()), renderWidth, renderHeight,
                                 static_cast<uint16_t*>(data->emissiveTextureData), kHalvings, kDilationPasses, true,
                                 chart);
    return InitialiseSystemBuffers(*data, width, height, record.withEmission);
}

// The pending queue is not touched: a system still in it has no record any more and starts a fresh
// render at its next visit.
void EnlightenRuntimeManager::ReleaseMaterialReadbacks()
{
    for (auto& [guid, record] : m_MaterialReadbacks)
        ReleaseReadbackRecord(*record);
    m_MaterialReadbacks.clear();
}

namespace
{
// Starts the system's renders into the record at render size; the emissive data is cleared without
// emission, as the synchronous render leaves it.
bool RequestSystemReadbacks(const dynamic_array<GIRenderEntry>& entries, int32_t renderWidth, int32_t renderHeight,
                            bool withEmission, GIReadbackRecord& record, RadiosityData& data, size_t texels)
{
    IGIMetaRenderer* renderer = GetGIMetaRenderer();
    if (renderer == nullptr)
        return false;
    const size_t renderTexels = static_cast<size_t>(renderWidth) * static_cast<size_t>(renderHeight);
    // Sized for the full render resolution, because the halving is only done when the readback
    // completes.
    record.albedo.Initialize(static_cast<uint32_t>(renderTexels * Enlighten::kTexelAlbedoBytes),
                             AsyncGPUReadbackStorage::GlobalIllumination);
    if (!renderer->RequestReadback(GIRenderMode::Albedo, entries.data(), entries.size(), kGIRenderAlbedo, record,
                                   renderWidth, renderHeight))
    {
        record.albedo.Release();
        return false;
    }
    if (!withEmission)
    {
        // Cleared at the request, not at completion, since CompleteMaterialReadback leaves the
        // emissive texels alone when the record has no emission. The count here is of the system's
        // own texels, not of the larger render.
        std::memset(data.emissiveTextureData, 0, texels * Enlighten::kTexelEmissiveBytes);
        return true;
    }
    record.emission.Initialize(static_cast<uint32_t>(renderTexels * Enlighten::kTexelEmissiveBytes),
                               AsyncGPUReadbackStorage::GlobalIllumination);
    if (!renderer->RequestReadback(GIRenderMode::Emission, entries.data(), entries.size(), kGIRenderRealtimeEmission,
                                   record, renderWidth, renderHeight))
    {
        // Only the emission buffer is given back here. The albedo request is already under way,
        // and the caller releases it with the rest of the record.
        record.emission.Release();
        return false;
    }
    return true;
}
} // namespace

// The record selects the mode. Without one the materials are rendered at once, and true means the
// kit's buffers have been refilled. With one the readbacks are merely requested, and true means
// they are under way; CompleteMaterialReadback fills the buffers later.
bool EnlightenRuntimeManager::RenderSystemMaterials(const Hash128& guid, const EnlightenSceneMapping& mapping,
                                                    bool withEmission, GIReadbackRecord* record)
{
    // Nothing to render with: the system's working memory is not built for nothing, so a system that never
    // rendered has no albedo texels (zeroed ones would read as a rendered black albedo).
    if (GetGIMetaRenderer() == nullptr)
        return false;
    QUARN_FAIL_RETURN_IF(!HasGIGraphicsDevice(), false, kGINoGraphicsDeviceMessage);
    int32_t width = 0;
    int32_t height = 0;
    RadiosityData* data = FindRenderableSystemData(guid, width, height);
    if (data == nullptr)
        return false;
    // The system's guid is also the input hash that the mapping is searched by, so no translation
    // is needed. The radiosity data, by contrast, is found by a separate hash.
    const EnlightenSystemInformation* system = mapping.FindSystemByInputHash(guid);
    if (system == nullptr)
        return false;
    const dynamic_array<GIRenderEntry> entries = BuildRenderEntries(mapping, *system);
    const uint32_t* chart = data->chartMask != nullptr ? data->chartMask->values : nullptr;
    const size_t texels = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (record != nullptr)
        return RequestSystemReadbacks(entries, width * kRenderScale, height * kRenderScale, withEmission, *record,
                                      *data, texels);

    // Rendered into temporary memory first, so a failed render leaves the system's previous albedo
    // texels in place.
    dynamic_array<uint8_t> albedo(texels * Enlighten::kTexelAlbedoBytes, kMemTempAlloc);
    if (!RenderAlbedoToBuffer(width * kRenderScale, height * kRenderScale, entries.data(), entries.size(),
                              albedo.data(), kHalvings, kDilationPasses, kGIRenderAlbedo, true, chart))
        return false;
    std::memcpy(data->albedoTextureData, albedo.data(), albedo.size());
    if (withEmission)
    {
        // Counted in 16-bit elements, not bytes: a 32x16 system has 512 texels and so 2048
        // elements.
        dynamic_array<uint16_t> emission(texels * kTexelChannels, kMemTempAlloc);
        if (!RenderEmissionToBuffer(width * kRenderScale, height * kRenderScale, entries.data(), entries.size(),
                                    emission.data(), kHalvings, kDilationPasses, kGIRenderRealtimeEmission, true,
                                    chart))
            return false;
        std::memcpy(data->emissiveTextureData, emission.data(), texels * Enlighten::kTexelEmissiveBytes);
    }
    else
        std::memset(data->emissiveTextureData, 0, texels * Enlighten::kTexelEmissiveBytes);
    return InitialiseSystemBuffers(*data, width, height, withEmission);
}

// Expects the system's texture data to be filled already at width by height. If the albedo buffer
// fails, emission is not attempted; without emission, the albedo result alone decides.
bool EnlightenRuntimeManager::InitialiseSystemBuffers(RadiosityData& data, int32_t width, int32_t height,
                                                      bool withEmission)
{
    if (!Enlighten::InitialiseAlbedoBufferFromTexture(
            data.dynamicMaterialWorkspace, data.clusterAlbedoWorkspaceMaterialData,
            TextureOf(data.albedoTextureData, width, height, Enlighten::kTexelAlbedoBytes), kKitTextureOption,
            data.albedoBuffer))
        return false;
    return !withEmission || Enlighten::InitialiseEmissiveBufferFromTexture(
                                data.dynamicMaterialWorkspace, data.clusterAlbedoWorkspaceMaterialData,
                                TextureOf(data.emissiveTextureData, width, height, Enlighten::kTexelEmissiveBytes),
                                kKitTextureOption, data.emissiveBuffer);
}

// Refreshes both kit buffers and then queues the command that hands them to the system. The
// command carries pointers into the RadiosityData, so that data has to outlive the command;
// SyncSystems flushes the commands before it removes system data for this reason.
bool EnlightenRuntimeManager::ApplyAlbedo(const Hash128& guid)
{
    const auto found = m_SystemHashByGuid.find(guid);
    // An unknown guid is looked up with a default hash, so that the check below covers both an
    // unknown system and missing data.
    const Hash128 hash = found == m_SystemHashByGuid.end() ? Hash128() : found->second;
    RadiosityData* data = m_DataManager.FindSystemData(hash);
    QUARN_FAIL_RETURN_IF(
        data == nullptr, false,
        Format("Failed to apply albedo. SystemCoreData %s not found.", Hash128ToString(hash).c_str()).c_str());
    // Nothing is built here: the buffers must already exist from an earlier render or SetEmissive,
    // which create them through HasMaterialBuffers.
    QUARN_FAIL_RETURN_IF(data->albedoBuffer == nullptr || data->emissiveBuffer == nullptr ||
                             data->dynamicMaterialWorkspace == nullptr ||
                             data->clusterAlbedoWorkspaceMaterialData == nullptr,
                         false,
                         Format("ApplyAlbedo: missing buffer... albedo:%p emissive:%p materialWS:%p materialData:%p.",
                                data->albedoBuffer, data->emissiveBuffer, data->dynamicMaterialWorkspace,
                                static_cast<void*>(data->clusterAlbedoWorkspaceMaterialData))
                             .c_str());
    Enlighten::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->clusterAlbedoWorkspaceMaterialData,
                                  data->albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->clusterAlbedoWorkspaceMaterialData,
                                    data->emissiveBuffer);
    Enlighten::IUpdateManager* manager = GetUpdateManager();
    if (manager == nullptr)
        return false;
    const Enlighten::SystemAlbedoData albedo{nullptr, 0, data->albedoBuffer, data->emissiveBuffer, nullptr, true};
    manager->EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Enlighten::SystemAlbedoData>(
        ToGuid(guid), &SetSystemAlbedo, albedo));
    manager->MarkForUpdate();
    // Counts only hand-overs that were really queued; every earlier return leaves the version
    // unchanged.
    ++m_AlbedoVersion;
    return true;
}

// Changes the emission inside the system's material workspace and refills its emissive buffer from
// the texels of the last render, so no new render is needed. The colour reaches the kit only once
// the system, marked dirty at the end, goes through ApplyAlbedo.
bool EnlightenRuntimeManager::SetEmissive(int32_t rendererInstanceID, const ColorRGBAf& colour)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const EnlightenRendererInformation* renderer = mapping.FindRendererInformation(rendererInstanceID);
    // A renderer may be known to the mapping without belonging to a system, so the ID is checked
    // at both ends before it is used as an index.
    if (renderer == nullptr || renderer->systemId < 0 ||
        static_cast<size_t>(renderer->systemId) >= mapping.m_Systems.size())
        return false;
    const EnlightenSystemInformation& system = mapping.m_Systems[static_cast<size_t>(renderer->systemId)];
    RadiosityData* data = m_DataManager.FindSystemData(system.radiositySystemHash);
    int32_t width = 0;
    int32_t height = 0;
    if (data == nullptr || !HasMaterialBuffers(*data) || !GetSystemOutputSize(*data, width, height))
        return false;
    // The colour comes in gamma space and is handed to the kit in linear space; alpha is not used.
    const float linear[3] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b)};
    const Geo::GeoGuid instance = ToGuid(renderer->instanceHash);
    const size_t lookupSize = Enlighten::CalcMaterialGuidsLookupWorkspaceSize(data->clusterAlbedoWorkspaceMaterialData);
    // At least 16 bytes are requested, so a lookup size of 0 still yields a real block and null
    // can only mean a failed allocation.
    void* lookup = QUARN_MALLOC_ALIGNED(kMemTempAlloc, std::max<size_t>(lookupSize, 16), 16);
    // The material has to be made dynamic before its colour can be set. Both calls work with the
    // same lookup memory, so it is freed only after the second.
    const bool dynamic =
        lookup != nullptr && Enlighten::InitialiseMaterialEmissiveAsDynamic(
                                 data->dynamicMaterialWorkspace, data->clusterAlbedoWorkspaceMaterialData, instance,
                                 Enlighten::kAllGuids, Enlighten::kAllGuids, lookup);
    const bool set = dynamic && Enlighten::SetMaterialEmissiveColour(
                                    data->dynamicMaterialWorkspace, data->clusterAlbedoWorkspaceMaterialData, instance,
                                    Enlighten::kAllGuids, Enlighten::kAllGuids, lookup, linear);
    QUARN_FREE(kMemTempAlloc, lookup);
    if (!set || !Enlighten::InitialiseEmissiveBufferFromTexture(
                    data->dynamicMaterialWorkspace, data->clusterAlbedoWorkspaceMaterialData,
                    TextureOf(data->emissiveTextureData, width, height, Enlighten::kTexelEmissiveBytes),
                    kKitTextureOption, data->emissiveBuffer))
        return false;
    // The dirty list holds input hashes, the same values as the guids that the render paths
    // insert, so a system marked by both appears under one key.
    SortedInsert(m_DirtyAlbedoSystems, system.inputSystemHash);
    return true;
}

// The runtime manager's systems and probe sets: the kit's set kept equal to a set of data hashes,
// each system wired to its atlas rectangles and each probe set to its range of the probe output, and
// the realtime lightmaps published from the atlases.
#include "Runtime/GI/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GI/Enlighten/VOZAManager.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>

namespace
{
constexpr size_t kProbeRecordBytes = sizeof(SphericalHarmonicsL2);
// The kit writes its probe results directly into SphericalHarmonicsL2 records, so both must have
// the same size: 27 floats, or 108 bytes. Padding or an extra member in the record would shift
// each probe after the first.
static_assert(kProbeRecordBytes == Enlighten::kProbeOutputFloats * sizeof(float), "a probe record is 27 floats");

// Has to be the exact inverse of ToGuid: the manager keys its maps by the hash form and addresses
// the kit by the guid form of the same identity.
Hash128 ToHash(const Geo::GeoGuid& guid)
{
    Hash128 hash;
    hash.halves[0] = guid.A;
    hash.halves[1] = guid.B;
    return hash;
}

// Runs from the command that AddSystem enqueues, and leaves a system that already has this
// environment untouched.
void SetSystemEnvironment(Enlighten::BaseSystem& system, const Geo::GeoGuid& id)
{
    if (!(system.GetEnvironmentId() == id))
        system.SetEnvironmentId(id);
}

void SetProbeSetEnvironment(Enlighten::BaseProbeSet& probeSet, const Geo::GeoGuid& id)
{
    if (!(probeSet.GetEnvironmentId() == id))
        probeSet.SetEnvironmentId(id);
}

// Items of the set whose keys are in removed, and the hashes of wanted the set lacks.
void DiffKitItems(EnlightenRuntimeManager::KitItems& items, EnlightenRuntimeManager::HashArray& wanted,
                  dynamic_array<KitItem>& removedItems, dynamic_array<Hash128>& added)
{
    EnlightenRuntimeManager::HashArray current;
    for (const KitItem& item : items)
        current.Add(item.hash);
    dynamic_array<Hash128> removed;
    // Items are compared by data hash alone. With A and B in the kit and B and C wanted, A's item
    // is removed, C's hash is added and B is not touched.
    if (current.Diff(wanted, added, removed) == 0)
        return;
    // The items are copied out, because the caller goes on to delete them from this same set and
    // still needs their hash and guid afterwards. Find always succeeds here, as the removed hashes
    // were collected from these items.
    for (const Hash128& hash : removed)
        removedItems.push_back(*items.Find(hash));
}
} // namespace

// Removal comes before addition because the maps are keyed by guid while the difference is by data
// hash. When a system's data changes but its guid stays, the old entry must be gone first, or
// removing it would erase the new one. A system that could not be added is not recorded, so the
// next sync tries it again.
void EnlightenRuntimeManager::SyncSystems(HashArray& hashes, const EnlightenSceneMapping& mapping, bool dropRemovedData)
{
    dynamic_array<KitItem> removed;
    dynamic_array<Hash128> added;
    DiffKitItems(m_KitSystems, hashes, removed, added);
    if (removed.empty() && added.empty())
        return;
    for (const KitItem& item : removed)
        RemoveSystem(item);
    for (const Hash128& hash : added)
        AddSystem(hash, mapping);
    GetUpdateManager()->SetUpdateCount(-1);
    if (!dropRemovedData)
        return;
    for (const KitItem& item : removed)
    {
        // Queued commands can still point into the data, as those of ApplyAlbedo do, so they are
        // carried out before it is deleted.
        m_UpdateManager->FlushCommands();
        m_DataManager.RemoveSystemData(item.hash);
    }
}

void EnlightenRuntimeManager::ReportAddSystemError(const Hash128& hash, const char* reason) const
{
    ErrorString(Format("Error adding Enlighten system %s: %s", Hash128ToString(hash).c_str(), reason).c_str());
}

// Builds the system in steps: allocate, join the kit, attach the two atlas textures, attach the
// solution space. The manager's own maps are written only after all of that has worked, so a
// failure has just the kit to undo and leaves no record behind.
bool EnlightenRuntimeManager::AddSystem(const Hash128& hash, const EnlightenSceneMapping& mapping)
{
    RadiosityData* data = m_DataManager.FindSystemData(hash);
    QUARN_FAIL_RETURN_IF(data == nullptr || data->radiosityCore == nullptr, false,
                         Format("Error adding Enlighten system data: %s. RadiosityData is missing.",
                                Hash128ToString(hash).c_str())
                             .c_str());
    // The hash names the data, while the guid read from the core names the system in the kit.
    // m_SystemHashByGuid connects the two.
    const Hash128 guid = ToHash(Enlighten::GetSystemGuid(data->radiosityCore));
    Enlighten::IUpdateManager* manager = GetUpdateManager();
    // The cast relies on the update manager's allocator creating AtlasedSystem objects; the atlas
    // code needs that type.
    AtlasedSystem* system =
        static_cast<AtlasedSystem*>(manager->AllocateSystem(data->inputWorkspace, data->visibilityData, 1));
    if (system == nullptr)
    {
        ReportAddSystemError(hash, "Failed to allocate system.");
        return false;
    }
    // A refused system never joined the kit: it is deleted here, so a system already known under
    // the same GUID stays.
    if (!manager->AddSystem(system))
    {
        Geo::GeoDelete(system);
        ReportAddSystemError(hash, "Failed to add system to manager.");
        return false;
    }
    Enlighten::IGpuTexture* textures[2] = {nullptr, nullptr};
    bool missing = false;
    for (int32_t kind = 0; kind < 2; ++kind)
    {
        const int32_t pitch = GetAtlasRowPitch(guid, kind, mapping);
        void* pixels = GetAtlasPixelPointer(guid, *system, kind, mapping);
        if (pixels == nullptr)
        {
            missing = true;
            continue;
        }
        // Only the first texture follows the GI format. With RGB9e5 it is created as RGB9E5 and
        // the second still as RGBA8; with any other format both are RGBA8.
        const int32_t kitFormat = kind == 0 && GetGITextureFormat() == kTexFormatRGB9e5Float
                                      ? Enlighten::kGpuTextureFormatRGB9E5
                                      : Enlighten::kGpuTextureFormatRGBA8;
        // Built over the atlas memory itself, with the atlas's row pitch, so the system's output
        // lands in its own rectangle. The pixels must stay where they are as long as the system
        // can write.
        QuarnGPUTexture* texture =
            QuarnGPUTexture::Create(Geo::GeoNew<QuarnGPUTextureUpdater>(kitFormat, pitch, pixels));
        system->SetOutputTexture(kind, texture);
        textures[kind] = texture;
    }
    // A system that cannot write its output leaves the kit again, so the kit holds exactly the
    // systems this manager records.
    if (missing)
    {
        manager->RemoveSystem(ToGuid(guid), 0);
        ReportAddSystemError(hash, "Failed to get the system texture pointer.");
        return false;
    }
    // Must agree with the format chosen for the first texture above, or the solver would write one
    // encoding into a texture laid out for another. Both are therefore derived from
    // GetGITextureFormat.
    const int32_t outputKind = GetGITextureFormat() == kTexFormatRGB9e5Float ? Enlighten::kIrradianceOutputRGB9E5
                                                                            : Enlighten::kIrradianceOutputRGBM;
    Enlighten::CpuSystemSolutionSpace* space =
        manager->AllocateSystemSolutionSpace(data->radiosityCore, textures, outputKind);
    if (space == nullptr)
    {
        manager->RemoveSystem(ToGuid(guid), 0);
        ReportAddSystemError(hash, "Failed to allocate system solution space.");
        return false;
    }
    system->SetSolutionSpaces(&space, 1);
    manager->EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseSystem, Geo::GeoGuid>(
        ToGuid(guid), &SetSystemEnvironment, GetEnvironmentGuid()));
    m_KitSystems.Add(KitItem{hash, guid});
    m_SystemByGuid[guid] = system;
    m_SystemHashByGuid[guid] = hash;
    // A newly added system is queued for a material render, which is what supplies its albedo.
    InsertPendingMaterialSystem(guid);
    return true;
}

// The item must not be a reference into m_KitSystems, since it is still read after its entry has
// been removed from there; SyncSystems passes copies. A guid left in the pending material queue
// does no harm: with its hash gone, the render fails and the entry drops out.
void EnlightenRuntimeManager::RemoveSystem(const KitItem& item)
{
    const auto found = m_SystemByGuid.find(item.guid);
    Enlighten::CpuSystemSolutionSpace* space = found == m_SystemByGuid.end() ? nullptr : found->second->GetSolutionSpace();
    if (m_UpdateManager != nullptr)
    {
        // The solution space is fetched and released while the system still exists, since it can
        // only be reached through the system.
        if (space != nullptr)
            m_UpdateManager->ReleaseSystemSolutionSpaces(&space, 1);
        m_UpdateManager->RemoveSystem(ToGuid(item.guid), 0);
    }
    m_SystemHashByGuid.erase(item.guid);
    if (found != m_SystemByGuid.end())
        m_SystemByGuid.erase(found);
    m_KitSystems.Remove(item.hash);
    // Takes the guid off the dirty list, as ApplyAlbedo would report an error for a system whose
    // hash is no longer known.
    m_DirtyAlbedoSystems.erase(std::remove(m_DirtyAlbedoSystems.begin(), m_DirtyAlbedoSystems.end(), item.guid),
                               m_DirtyAlbedoSystems.end());
}

// Follows the same order as SyncSystems: remove first, then add, then drop the data of the removed
// sets. A probe set that cannot be added is skipped without stopping the others, and since it is
// not recorded it counts as missing again at the next sync.
void EnlightenRuntimeManager::SyncProbeSets(HashArray& hashes, const LightProbes* probes, bool dropRemovedData)
{
    dynamic_array<KitItem> removed;
    dynamic_array<Hash128> added;
    DiffKitItems(m_KitProbeSets, hashes, removed, added);
    if (removed.empty() && added.empty())
        return;
    for (const KitItem& item : removed)
    {
        if (m_UpdateManager != nullptr)
            m_UpdateManager->RemoveProbeSet(ToGuid(item.guid), 0);
        m_SystemHashByGuid.erase(item.guid);
        m_ProbeSetByGuid.erase(item.guid);
        m_KitProbeSets.Remove(item.hash);
    }
    for (const Hash128& hash : added)
    {
        const ProbeSetData* record = m_DataManager.FindProbeSetData(hash);
        if (record == nullptr || record->radProbeSetCore == nullptr)
        {
            ErrorString(
                Format("Error adding Enlighten probeset %s: Data not available.", Hash128ToString(hash).c_str()).c_str());
            continue;
        }
        if (AddProbeSet(hash, *record, probes))
            m_KitProbeSets.Add(KitItem{hash, ToHash(Enlighten::GetProbeSetGuid(record->radProbeSetCore))});
    }
    GetUpdateManager()->SetUpdateCount(-1);
    if (!dropRemovedData)
        return;
    for (const KitItem& item : removed)
    {
        // Commands that are still queued are carried out before the data they may refer to is
        // deleted.
        m_UpdateManager->FlushCommands();
        m_DataManager.RemoveProbeSetData(item.hash);
    }
}

// The light probes decide where the set's results belong: its offset there is also its first
// record in m_ProbeOutput. Without light probes, or when they do not contain this set, it returns
// false without an error message.
bool EnlightenRuntimeManager::AddProbeSet(const Hash128& hash, const ProbeSetData& record, const LightProbes* probes)
{
    if (probes == nullptr)
        return false;
    ProbeSetLookup lookup;
    LightProbes::BuildProbeSetLookup(probes->GetData(), lookup);
    const int32_t offset = LightProbes::FindProbeSetOffset(lookup, hash);
    if (offset < 0)
        return false;
    const Hash128 guid = ToHash(Enlighten::GetProbeSetGuid(record.radProbeSetCore));
    const int32_t count = Enlighten::GetProbeCount(record.radProbeSetCore);
    Enlighten::IUpdateManager* manager = GetUpdateManager();
    // The kit writes count records from the offset and reads count positions: both must exist.
    const bool fits = count >= 0 && record.positions != nullptr &&
                      record.positions->positions.size() >= static_cast<size_t>(count) &&
                      static_cast<size_t>(offset) + static_cast<size_t>(count) <= m_ProbeOutput.size();
    // With offset 8 and count 4 the output needs at least 12 records. An empty set passes null
    // pointers instead, because taking the address of the first element would index arrays that
    // may be empty.
    Enlighten::BaseProbeSet* probeSet =
        !fits ? nullptr
              : manager->AllocateProbeSet(
                    record.radProbeSetCore, 0,
                    count == 0 ? nullptr : record.positions->positions[0].values, Enlighten::kProbeOutputSH9,
                    count == 0 ? nullptr : m_ProbeOutput[static_cast<size_t>(offset)].m_Coefficients,
                    static_cast<size_t>(count) * kProbeRecordBytes);
    QUARN_FAIL_RETURN_IF(probeSet == nullptr, false,
                         Format("Error adding Enlighten probe set: Failed to allocate probe set %s.",
                                Hash128ToString(hash).c_str())
                             .c_str());
    if (!manager->AddProbeSet(probeSet))
    {
        // The kit takes over the probe set only when it accepts it, so a refused one is deleted
        // here.
        Geo::GeoDelete(probeSet);
        ErrorString(Format("Error adding Enlighten probe set: Failed to add probe set %s to update manager.",
                           Hash128ToString(hash).c_str())
                        .c_str());
        return false;
    }
    manager->EnqueueCommand(Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>(
        ToGuid(guid), &SetProbeSetEnvironment, GetEnvironmentGuid()));
    m_ProbeSetByGuid.emplace(guid, ProbeSetEntry{probeSet, 0});
    // Probe sets share this map with the systems, so a guid found in it may lead to either kind of
    // data.
    m_SystemHashByGuid[guid] = hash;
    return true;
}

// AddProbeSet gives the kit addresses inside this buffer, and a resize can move it. Probe sets
// added earlier would keep the old addresses, so they have to be added again after a resize.
void EnlightenRuntimeManager::ResizeProbeOutput(size_t count)
{
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    // The light probes must not read the buffer while it moves.
    if (m_ProbeOutputOwner != 0)
        if (LightProbes* owner = DynamicObjectCast<LightProbes>(InstanceIDToObject(m_ProbeOutputOwner)))
            owner->SetRealtimeCoefficients(nullptr, 0);
    m_ProbeOutputOwner = 0;
    m_ProbeOutput.resize(count);
    // All records are cleared, not only new ones: the resize keeps old values, which may now sit
    // at the place of a different probe.
    for (SphericalHarmonicsL2& record : m_ProbeOutput)
        std::fill(std::begin(record.m_Coefficients), std::end(record.m_Coefficients), 0.0f);
}

// Publishes exactly one entry per atlas, in the mapping's order. An atlas without textures still
// gets an entry with default IDs, as leaving it out would shift the index of each later lightmap.
void EnlightenRuntimeManager::PublishRealtimeLightmaps(const EnlightenSceneMapping& mapping)
{
    dynamic_array<LightmapTextureIDs> entries;
    for (const EnlightenSystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        // The first system stands for the whole atlas, since its textures are looked up through
        // one system's hash. If the ID is out of range, the textures stay null and no warning is
        // given.
        const bool known = atlas.firstSystemId >= 0 && static_cast<size_t>(atlas.firstSystemId) < mapping.m_Systems.size();
        const EnlightenSystemInformation* system = known ? &mapping.m_Systems[atlas.firstSystemId] : nullptr;
        Texture2D* textures[kAtlasTextureCount] = {nullptr, nullptr, nullptr};
        for (int32_t i = 0; system != nullptr && i < kAtlasTextureCount; ++i)
            textures[i] = GetSystemAtlasTexture(system->radiositySystemHash, i);
        // Only a missing first texture is worth a warning; the other two may be absent and are
        // then published as default IDs.
        if (system != nullptr && textures[0] == nullptr)
            WarningString(Format("GI output for inputsystem: %s (%s) is missing.",
                                 Hash128ToString(system->inputSystemHash).c_str(),
                                 Hash128ToString(system->radiositySystemHash).c_str())
                              .c_str());
        LightmapTextureIDs ids;
        ids.color = textures[0] == nullptr ? TextureID() : textures[0]->GetTextureID();
        ids.directional = textures[1] == nullptr ? TextureID() : textures[1]->GetTextureID();
        ids.shadowMask = textures[2] == nullptr ? TextureID() : textures[2]->GetTextureID();
        entries.push_back(ids);
    }
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        settings->SetRealtimeLightmaps(entries.data(), entries.size());
}

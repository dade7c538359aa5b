/*
 * Brings a scene's precomputed GI data from files into the lighting kit and manages the lifetime
 * of the kit's update manager. LoadSceneData reads the files and parks them in the data store as
 * pending; UpdateFromSceneMapping, called with the same handle, commits them, makes the kit's
 * systems and probe sets match and drops data the mapping no longer lists. The store outlives the
 * update manager, so CreateUpdateManager can tear the kit down and fill a new one from it.
 * Material and environment changes are only noted here, to be worked off later by the frame step.
 */
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/VOZAManager.h"
#include "Runtime/GI/GIAlbedoRenderer.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/GI/KitDataReaders.h"
#include "Runtime/GI/SceneLights.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/LightProbes/LightProbes.h"
#include "Runtime/ThreadPrimitives/ProcessorCount.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

#include <algorithm>

namespace
{
// Must equal the number of reads in ReadSystemFiles, which accepts a system only when its count
// reaches this.
constexpr int32_t kSystemFileCount = 6;
EnlightenRuntimeManager* g_Instance = nullptr;
InitCleanupNode g_InitNode;

void CollectSets(const EnlightenSceneMapping& mapping, EnlightenRuntimeManager::HashArray& systems,
                 EnlightenRuntimeManager::HashArray& probeSets)
{
    dynamic_array<Hash128> hashes;
    mapping.CollectRadiositySystemHashes(hashes);
    for (const Hash128& hash : hashes)
        systems.Add(hash);
    hashes.clear();
    mapping.CollectProbesetHashes(hashes);
    for (const Hash128& hash : hashes)
        probeSets.Add(hash);
}

// Reads a system's six files; false (with everything read released) unless all six were read.
bool ReadSystemFiles(const core::string& folder, const Hash128& hash, RadiosityData& data)
{
    data.hash = hash;
    // Every file is read, so one missing file does not hide what else is missing.
    int32_t read = 0;
    read += ReadInputWorkspaceFile(data.inputWorkspace, folder, hash, kGIPlatformDefault, false) ? 1 : 0;
    read += ReadVisibilityDataFile(data.visibilityData, folder, hash, kGIPlatformDefault, false) ? 1 : 0;
    read += ReadRadSystemCoreFile(data.radiosityCore, folder, hash, kGIPlatformDefault, false) ? 1 : 0;
    read += ReadRGBXTextureFile(data.rgbxTexture, folder, hash, kGIPlatformDefault, false) ? 1 : 0;
    read += ReadChartMaskFile(data.chartMask, folder, hash, kGIPlatformDefault, false) ? 1 : 0;
    read += ReadClusterAlbedoFile(data.clusterAlbedoWorkspaceMaterialData, folder, hash, kGIPlatformDefault, false) ? 1
                                                                                                                   : 0;
    if (read != kSystemFileCount)
        ReleaseRadiosityData(data);
    return read == kSystemFileCount;
}

bool ReadProbeSetFiles(const core::string& folder, const Hash128& hash, ProbeSetData& data)
{
    data.hash = hash;
    const bool core = ReadRadProbeSetCoreFile(data.radProbeSetCore, folder, hash, kGIPlatformDefault, false);
    // The read stands left of the && so that it runs even when the core file failed.
    const bool read = ReadProbeSetPositionsFile(data.positions, folder, hash, kGIPlatformDefault, false) && core;
    if (!read)
        ReleaseProbeSetData(data);
    return read;
}

void OnGraphicsCapsKnown()
{
    UpdateGITextureFormatFromCaps();
}

void InitializeFromRegistry(void*)
{
    InitializeEnlightenRuntime();
}

void CleanupFromRegistry(void*)
{
    CleanupEnlightenRuntime();
}
} // namespace

core::string MakeSceneGIDataFolder(const core::string& scenePath)
{
    const size_t slash = scenePath.rfind('/');
    const core::string directory = slash == core::string::npos ? core::string() : scenePath.substr(0, slash);
    core::string name = slash == core::string::npos ? scenePath : scenePath.substr(slash + 1);
    // Searched in the file name alone, so dots in directory names do not count, and only the last
    // extension goes: "Levels/Cave.v2.scene" becomes "Levels/GI/Cave.v2", and "Cave.scene" without
    // a directory becomes "GI/Cave".
    const size_t dot = name.rfind('.');
    if (dot != core::string::npos)
        name = name.substr(0, dot);
    core::string folder = directory;
    if (!folder.empty())
        folder += "/";
    folder += "GI/";
    folder += name;
    return folder;
}

Geo::GeoGuid EnlightenRuntimeManager::GetEnvironmentGuid()
{
    return Geo::GeoGuid{0, 8};
}

EnlightenRuntimeManager::EnlightenRuntimeManager() : m_ProcessorCount(static_cast<uint32_t>(GetProcessorCount())) {}

EnlightenRuntimeManager::~EnlightenRuntimeManager()
{
    // Order matters: the probe output is detached from its light probes and the kit emptied while
    // the update manager still exists; the manager is deleted only then.
    ResizeProbeOutput(0);
    ClearEverything();
    DestroyUpdateManager();
    ReleaseSceneLightSource();
}

void EnlightenRuntimeManager::ClearEverything()
{
    m_DataManager.RemoveUnusedSystemData(*this);
    m_DataManager.RemoveUnusedProbeSetData(*this);
    if (m_UpdateManager != nullptr)
    {
        HashArray none;
        // Empty sets take every system and probe set out of the kit; the update and flush then
        // carry out the queued removals before textures and data go.
        SyncSystems(none, EnlightenSceneMapping(), false);
        SyncProbeSets(none, nullptr, false);
        m_UpdateManager->Update();
        m_UpdateManager->FlushCommands();
    }
    m_PendingMaterialSystems.clear();
    ReleaseMaterialReadbacks();
    m_DirtyAlbedoSystems.clear();
    // ReleaseAtlasTextures keeps textures that a system still uses, so this follows the removal of
    // the systems.
    for (auto& [hash, record] : m_Atlases)
        ReleaseAtlasTextures(*record);
    m_Atlases.clear();
    m_EnvironmentHash = Hash128();
    m_DataManager.WaitForPendingData();
}

void EnlightenRuntimeManager::DestroyUpdateManager()
{
    if (m_UpdateManager == nullptr)
        return;
    // Flush, then stop the worker, then delete: no queued command or running worker may touch the
    // manager once it is gone. The thread group goes last because the manager was built on it.
    m_UpdateManager->FlushCommands();
    m_UpdateManager->StopWorker();
    Geo::GeoDelete(m_UpdateManager);
    Geo::GeoDelete(m_ThreadGroup);
    m_UpdateManager = nullptr;
    m_ThreadGroup = nullptr;
    // The kit's lights went with it: a new update manager is sent every light again.
    m_SceneLights.Clear();
}

// Only queues the renderer's system, so true means a render is pending, not done. A zero hash
// stands for a renderer in no system.
bool EnlightenRuntimeManager::UpdateMaterialsForRenderer(int32_t rendererInstanceID)
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return false;
    const Hash128 guid = settings->GetEnlightenSceneMapping().GetRendererInputSystemHash(rendererInstanceID);
    if (guid == Hash128())
        return false;
    InsertPendingMaterialSystem(guid);
    return true;
}

bool EnlightenRuntimeManager::GetSceneGIDataFolder(int32_t sceneHandle, core::string& folder)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    QuarnScene* scene = scenes == nullptr ? nullptr : scenes->GetSceneByHandle(sceneHandle);
    if (scene == nullptr)
        return false;
    folder = MakeSceneGIDataFolder(scene->GetPath());
    return true;
}

void EnlightenRuntimeManager::UpdateScene(int32_t sceneHandle)
{
    if (LightmapSettings* settings = GetLightmapSettingsPtr())
        UpdateFromSceneMapping(sceneHandle, settings->GetEnlightenSceneMapping());
}

bool EnlightenRuntimeManager::LoadSceneData(int32_t sceneHandle, const core::string& folder,
                                            const EnlightenSceneMapping& mapping)
{
    HashArray systems;
    HashArray probeSets;
    CollectSets(mapping, systems, probeSets);
    // UpdateFromSceneMapping commits under the same cast of the handle, so the two must stay
    // alike.
    const uint32_t key = static_cast<uint32_t>(sceneHandle);
    for (const Hash128& hash : systems)
    {
        // A system with a missing file is skipped and the others still load.
        RadiosityData data;
        if (ReadSystemFiles(folder, hash, data))
            m_DataManager.AddPendingSystemData(key, data);
    }
    for (const Hash128& hash : probeSets)
    {
        ProbeSetData data;
        if (ReadProbeSetFiles(folder, hash, data))
            m_DataManager.AddPendingProbeSetData(key, data);
    }
    // New data ends a suspension set by SuspendUpdates.
    m_Suspended = false;
    return true;
}

void EnlightenRuntimeManager::UpdateFromSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& mapping)
{
    // Queued commands may still refer to data that the steps below replace or drop.
    if (m_UpdateManager != nullptr)
        m_UpdateManager->FlushCommands();
    HashArray systems;
    HashArray probeSets;
    CollectSets(mapping, systems, probeSets);
    m_DataManager.CommitSceneData(static_cast<uint32_t>(sceneHandle));
    LightProbes* probes = GetLightProbes();

    // The probe output follows the probe sets the light probes list.
    HashArray listed;
    if (probes != nullptr)
        for (const ProbeSetIndex& set : probes->GetData().m_ProbeSets)
            listed.Add(set.m_Hash);
    HashArray inKit;
    for (const KitItem& item : m_KitProbeSets)
        inKit.Add(item.hash);
    dynamic_array<Hash128> added;
    dynamic_array<Hash128> removed;
    const size_t probeCount = probes == nullptr ? 0 : static_cast<size_t>(probes->GetProbeCount());
    const bool differ = inKit.Diff(listed, added, removed) != 0;
    // Probe sets write into the output at their offsets: when the light probes' count changed (sets
    // added beside the ones in the kit), the output grows and every set joins again.
    if ((differ && !removed.empty()) || m_ProbeOutput.size() != probeCount)
    {
        // All sets leave the kit before the output is resized, since they write into its memory.
        // Going from 100 probes to 150, every set is removed here and joins again in SyncProbeSets
        // below with the larger output.
        HashArray none;
        SyncProbeSets(none, probes, false);
        ResizeProbeOutput(probeCount);
    }
    else if (differ ? m_ProbeOutput.empty() || m_KitProbeSets.empty() : listed.empty())
        ResizeProbeOutput(probeCount);

    // Passes this mapping on, so that the systems are placed by it and not by the one in the
    // lightmap settings.
    if (m_UpdateManager == nullptr)
        CreateUpdateManager(&mapping);
    // The first syncs bring in what the mapping lists and take out the rest, the store then drops
    // unlisted data, and the second syncs match the kit to the hashes the store really holds.
    SyncSystems(systems, mapping, true);
    SyncProbeSets(probeSets, probes, true);
    m_DataManager.KeepOnlySystemData(systems);
    m_DataManager.KeepOnlyProbeSetData(probeSets);
    SyncSystems(m_DataManager.GetSystemHashes(), mapping, true);
    SyncProbeSets(m_DataManager.GetProbeSetHashes(), probes, true);
    if (probes != nullptr)
    {
        // An empty output is passed as null. The owner is noted only if the probes hold a pointer
        // afterwards, so that the output can be detached from them before it changes.
        probes->SetRealtimeCoefficients(m_ProbeOutput.empty() ? nullptr : m_ProbeOutput.data(), m_ProbeOutput.size());
        m_ProbeOutputOwner = probes->GetRealtimeCoefficients() != nullptr ? probes->GetInstanceID() : 0;
    }
    PublishRealtimeLightmaps(mapping);
}

void EnlightenRuntimeManager::UpdateAllMaterials()
{
    for (const auto& [guid, system] : m_SystemByGuid)
        InsertPendingMaterialSystem(guid);
}

void EnlightenRuntimeManager::UpdateEnvironment()
{
    // All ones equals neither the zero hash that means no environment nor, in practice, a computed
    // one. Zero would not do: with realtime environment lighting off it would match, and no clear
    // would be sent.
    m_EnvironmentHash.halves[0] = ~0ull;
    m_EnvironmentHash.halves[1] = ~0ull;
}

void EnlightenRuntimeManager::InsertPendingMaterialSystem(const Hash128& guid)
{
    SortedInsert(m_PendingMaterialSystems, guid);
}

bool EnlightenRuntimeManager::IsSystemInUse(const Hash128& hash) const
{
    // Looks the data hash up in the mirror, then asks the kit about the GUID found there, so an
    // item in the mirror alone does not count as in use.
    KitItems& items = const_cast<KitItems&>(m_KitSystems);
    const KitItem* item = items.Find(hash);
    if (item == items.end() || m_UpdateManager == nullptr)
        return false;
    return m_UpdateManager->HasSystem(Geo::GeoGuid{item->guid.halves[0], item->guid.halves[1]});
}

bool EnlightenRuntimeManager::IsProbeSetInUse(const Hash128& hash) const
{
    KitItems& items = const_cast<KitItems&>(m_KitProbeSets);
    const KitItem* item = items.Find(hash);
    if (item == items.end() || m_UpdateManager == nullptr)
        return false;
    return m_UpdateManager->HasProbeSet(Geo::GeoGuid{item->guid.halves[0], item->guid.halves[1]});
}

// Leads from a kit GUID back to the data hash, with a zero hash for an unknown GUID.
Hash128 EnlightenRuntimeManager::GetSystemHash(const Hash128& guid) const
{
    const auto found = m_SystemHashByGuid.find(guid);
    return found == m_SystemHashByGuid.end() ? Hash128() : found->second;
}

const ProbeSetData* EnlightenRuntimeManager::GetProbeSetData(const Hash128& hash)
{
    return m_DataManager.FindProbeSetData(hash);
}

Enlighten::IUpdateManager* EnlightenRuntimeManager::GetUpdateManager()
{
    if (m_UpdateManager == nullptr)
        CreateUpdateManager();
    return m_UpdateManager;
}

int32_t EnlightenRuntimeManager::GetWantedWorkerThreadCount() const
{
    const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
    const int32_t usage = graphics == nullptr ? 0 : graphics->GetActiveTierSettings().realtimeGICPUUsage;
    return ComputeWorkerThreadCount(static_cast<int32_t>(m_ProcessorCount), usage);
}

void EnlightenRuntimeManager::CreateUpdateManager(const EnlightenSceneMapping* mapping)
{
    HashArray none;
    if (m_UpdateManager != nullptr)
    {
        // The loaded data must survive, as the new manager is filled from it, hence false for
        // dropRemovedData.
        SyncSystems(none, EnlightenSceneMapping(), false);
        SyncProbeSets(none, nullptr, false);
    }
    DestroyUpdateManager();
    // A new kit has no environment; forgetting the sent hash makes the next step send the scene's
    // again.
    m_EnvironmentHash = Hash128();
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    // The format, mode and thread count used are kept so that the frame step can tell when they no
    // longer match and rebuild.
    m_OutputTextureFormat = GetGITextureFormat();
    m_LightmapsMode = settings == nullptr ? 0 : settings->GetLightmapsMode();
    m_WorkerThreadCount = GetWantedWorkerThreadCount();
    m_ThreadGroup = Geo::GeoNew<VOZAThreadGroup>(m_WorkerThreadCount);
    m_UpdateManager =
        Geo::GeoNew<VOZAManager>(MakeUpdateManagerProperties(m_OutputTextureFormat, m_LightmapsMode, m_ThreadGroup));
    m_WorkerProperties = Enlighten::UpdateManagerWorkerProperties();
    // Forced, because the fresh manager has received no properties even if the settings are
    // unchanged.
    PushWorkerProperties(true);
    // Every loaded system and probe set joins the new manager.
    LightmapSettings* current = GetLightmapSettingsPtr();
    const EnlightenSceneMapping empty;
    if (mapping == nullptr)
        mapping = current == nullptr ? &empty : &current->GetEnlightenSceneMapping();
    SyncSystems(m_DataManager.GetSystemHashes(), *mapping, false);
    SyncProbeSets(m_DataManager.GetProbeSetHashes(), GetLightProbes(), false);
}

void EnlightenRuntimeManager::PushWorkerProperties(bool force)
{
    if (m_UpdateManager == nullptr)
        return;
    LightmapSettings* settings = GetLightmapSettingsPtr();
    const GISettings* gi = settings == nullptr ? nullptr : &settings->GetSharedData().m_GISettings;
    if (!RefreshWorkerProperties(m_WorkerProperties, gi, force))
        return;
    m_UpdateManager->PushWorkerProperties(m_WorkerProperties);
    m_UpdateManager->SetUpdateCount(-1);
    ++m_WorkerPropertyPushes;
}

void SortedInsert(dynamic_array<Hash128>& array, const Hash128& hash)
{
    Hash128* at = std::lower_bound(array.begin(), array.end(), hash, Hash128Less);
    if (at != array.end() && *at == hash)
        return;
    // Kept as an index because push_back may move the array and leave the pointer dangling.
    // Inserting 4 into {2, 5, 9} gives index 1, then {2, 5, 9, 4}, and the rotation makes it {2,
    // 4, 5, 9}.
    const size_t index = static_cast<size_t>(at - array.begin());
    array.push_back(hash);
    std::rotate(array.begin() + index, array.end() - 1, array.end());
}

IEnlighten* GetIEnlighten()
{
    return g_Instance;
}

void InitializeEnlightenRuntime()
{
    if (g_Instance != nullptr)
        return;
    g_Instance = QUARN_NEW(EnlightenRuntimeManager, kMemGI);
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateEnlightenRuntimeUpdate] = &EnlightenRuntimeUpdate;
    GetGlobalCallbacks().graphicsCapsChanged.Register(&OnGraphicsCapsKnown);
}

void CleanupEnlightenRuntime()
{
    if (g_Instance == nullptr)
        return;
    // Both hooks go before the instance, so neither the player loop nor a caps change reaches it
    // while it is being destroyed.
    GetGlobalCallbacks().graphicsCapsChanged.Unregister(&OnGraphicsCapsKnown);
    GetPlayerLoopStepTable().callbacks[kPostLateUpdateEnlightenRuntimeUpdate] = nullptr;
    QUARN_DELETE(g_Instance, kMemGI);
    g_Instance = nullptr;
}

void RegisterEnlightenRuntimeStatics(InitCleanupRegistry& registry)
{
    // The node is handed over by reference and therefore has static storage.
    registry.AddNode(g_InitNode, &InitializeFromRegistry, &CleanupFromRegistry, InitCleanupRegistry::kDefaultOrder,
                     nullptr);
}

void EnlightenRuntimeUpdate()
{
    if (g_Instance != nullptr)
        g_Instance->Update();
}

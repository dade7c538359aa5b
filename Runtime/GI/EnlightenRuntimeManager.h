#pragma once
// The engine's one owner of realtime GI: the radiosity data scenes bring, the mirror of the scene's
// systems and probe sets in the lighting kit's update manager, the output atlases and their upload,
// and the frame step. Other code reaches it through IEnlighten (GetIEnlighten). Main thread; the kit's
// workers see only commands and the output memory handed to them, and every removal of something a
// queued command may use is preceded by a flush.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/GI/GILights.h"
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/GI/SortedHashArray.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "StandIns/LightingKit/UpdateManager.h"

#include <cstdint>
#include <map>
#include <memory>

class EnlightenSceneMapping;
struct GISettings;
class Light;
class SceneLights;
struct GIReadbackRecord;
class EnlightenRuntimeManager;
class InitCleanupRegistry;
class LightProbes;
class Texture2D;
class VOZAThreadGroup;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // Sets the renderer's emission (gamma colour) in its system without rendering; false when the
    // renderer is in no system of the current mapping or the kit refuses it.
    virtual bool SetEmissive(int32_t rendererInstanceID, const ColorRGBAf& colour) = 0;
    virtual bool UpdateMaterialsForRenderer(int32_t rendererInstanceID) = 0;
    virtual bool GetSceneGIDataFolder(int32_t sceneHandle, core::string& folder) = 0;
    virtual void UpdateScene(int32_t sceneHandle) = 0;
    virtual void UpdateFromSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& mapping) = 0;
    virtual bool LoadSceneData(int32_t sceneHandle, const core::string& folder,
                               const EnlightenSceneMapping& mapping) = 0;
    virtual void UpdateAllMaterials() = 0;
    virtual void UpdateEnvironment() = 0;
    virtual void SuspendUpdates() = 0;
    virtual EnlightenRuntimeManager& GetRuntimeManager() = 0;
    virtual bool AreOutputTexturesReady() = 0;
    virtual bool GetSynchronousMode() const = 0;
    virtual void SetSynchronousMode(bool synchronous) = 0;
    virtual int32_t GetEnvironmentResolution() const = 0;
    virtual size_t GetPendingMaterialUpdateCount() const = 0;
    virtual bool GetAsyncMaterialUpdates() const = 0;
    virtual void SetAsyncMaterialUpdates(bool async) = 0;
    // A caller's environment cube in place of the scene's (an empty one gives the scene's back).
    virtual bool SetEnvironmentData(const float* values, size_t count) = 0;
    virtual void SetAdditionalLights(Light* const* lights, size_t count) = 0;
};

// {data hash, kit GUID} of a system or probe set in the kit.
struct KitItem
{
    Hash128 hash;
    Hash128 guid;
    const Hash128& GetKey() const { return hash; }
};

// The kit's GUID of a system or probe set.
inline Geo::GeoGuid ToGuid(const Hash128& hash)
{
    return Geo::GeoGuid{hash.halves[0], hash.halves[1]};
}

// Inserts the hash into the sorted array unless it is there already.
void SortedInsert(dynamic_array<Hash128>& array, const Hash128& hash);

// The folder of a scene file's GI data: its directory, "GI" and its name without extension.
core::string MakeSceneGIDataFolder(const core::string& scenePath);

class EnlightenRuntimeManager final : public IEnlighten, public IGIDataUseQuery
{
public:
    using HashArray = SortedHashArray<Hash128>;
    using KitItems = SortedHashArray<KitItem>;

    EnlightenRuntimeManager();
    ~EnlightenRuntimeManager() override;
    EnlightenRuntimeManager(const EnlightenRuntimeManager&) = delete;
    EnlightenRuntimeManager& operator=(const EnlightenRuntimeManager&) = delete;

    // --- IEnlighten ---
    bool SetEmissive(int32_t rendererInstanceID, const ColorRGBAf& colour) override;
    bool UpdateMaterialsForRenderer(int32_t rendererInstanceID) override;
    bool GetSceneGIDataFolder(int32_t sceneHandle, core::string& folder) override;
    void UpdateScene(int32_t sceneHandle) override;
    void UpdateFromSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& mapping) override;
    bool LoadSceneData(int32_t sceneHandle, const core::string& folder, const EnlightenSceneMapping& mapping) override;
    void UpdateAllMaterials() override;
    void UpdateEnvironment() override;
    void SuspendUpdates() override { m_Suspended = true; }
    EnlightenRuntimeManager& GetRuntimeManager() override { return *this; }
    bool AreOutputTexturesReady() override;
    bool GetSynchronousMode() const override { return m_SynchronousMode; }
    void SetSynchronousMode(bool synchronous) override { m_SynchronousMode = synchronous; }
    int32_t GetEnvironmentResolution() const override { return m_EnvironmentResolution; }
    size_t GetPendingMaterialUpdateCount() const override { return m_PendingMaterialSystems.size(); }
    bool GetAsyncMaterialUpdates() const override { return m_AsyncMaterialUpdates; }
    void SetAsyncMaterialUpdates(bool async) override { m_AsyncMaterialUpdates = async; }

    // --- the data store's questions ---
    bool IsSystemInUse(const Hash128& hash) const override;
    bool IsProbeSetInUse(const Hash128& hash) const override;
    Hash128 GetSystemHash(const Hash128& guid) const;
    const ProbeSetData* GetProbeSetData(const Hash128& hash);
    // Creates the update manager when there is none.
    Enlighten::IUpdateManager* GetUpdateManager();

    // --- systems and probe sets (EnlightenRuntimeSystems.cpp) ---
    void SyncSystems(HashArray& hashes, const EnlightenSceneMapping& mapping, bool dropRemovedData);
    void SyncProbeSets(HashArray& hashes, const LightProbes* probes, bool dropRemovedData);
    bool AddSystem(const Hash128& hash, const EnlightenSceneMapping& mapping);
    void RemoveSystem(const KitItem& item);
    bool AddProbeSet(const Hash128& hash, const ProbeSetData& record, const LightProbes* probes);
    void ResizeProbeOutput(size_t count);
    void PublishRealtimeLightmaps(const EnlightenSceneMapping& mapping);

    // --- output atlases (EnlightenRuntimeAtlases.cpp) ---
    void* GetAtlasPixelPointer(const Hash128& guid, AtlasedSystem& system, int32_t kind,
                               const EnlightenSceneMapping& mapping);
    int32_t GetAtlasRowPitch(const Hash128& guid, int32_t kind, const EnlightenSceneMapping& mapping) const;
    Texture2D* GetSystemAtlasTexture(const Hash128& hash, int32_t index);
    // Destroys the record's textures when no system uses it; otherwise logs and keeps them.
    void ReleaseAtlasTextures(AtlasRecord& record);
    // Applies every changed atlas texture to the device; true when any was.
    bool UploadChangedAtlases();
    // Releases and forgets every record no system and no pending use holds.
    void ReleaseUnusedAtlases();
    // A new key whenever what a kind shows changed: the albedo (kinds 1, 2) or the solved output (3, 4, 7).
    Hash128 GetRuntimeTextureKey(const Hash128& hash, int32_t kind) const;
    // The system's debug texture of the kind (the caller owns it), or null.
    Texture2D* CreateRuntimeTexture(const Hash128& hash, int32_t kind);

    // --- albedo and emission (EnlightenRuntimeMaterials.cpp) ---
    // Renders the queued systems' materials until the queue is empty (true) or budgetMs of the material
    // clock are spent (false; the rest waits for the next call). Where the meta renderer reads back
    // asynchronously and asynchronous updates are on, a call starts the renders of systems without a
    // readback and completes those whose readbacks are done; a system stays queued while its readbacks
    // are pending, and reaching the end of the queue is finished.
    bool ProcessPendingMaterials(double budgetMs);
    // Renders the system's albedo and emission into its texture data and buffers; with a record, only
    // starts the renders and their readbacks into it.
    bool RenderSystemMaterials(const Hash128& guid, const EnlightenSceneMapping& mapping, bool withEmission,
                               GIReadbackRecord* record = nullptr);
    bool InitialiseSystemBuffers(RadiosityData& data, int32_t width, int32_t height, bool withEmission);
    // Hands the system's albedo and emissive buffers to its kit system.
    bool ApplyAlbedo(const Hash128& guid);
    const dynamic_array<Hash128>& GetDirtyAlbedoSystems() const { return m_DirtyAlbedoSystems; }
    uint32_t GetAlbedoVersion() const { return m_AlbedoVersion; }
    // The time source of the material budget, in milliseconds; null restores the real clock.
    using MaterialClock = double (*)();
    void SetMaterialClock(MaterialClock clock);

    // --- lights (EnlightenRuntimeLights.cpp) ---
    // Brings the kit's lights in line with the scene's realtime GI lights: removals and additions of
    // the lights whose keys changed, nothing while the set's hash stays the same.
    void UpdateLights();
    // The scene's light set, made (and listening to the light manager) on first use.
    SceneLights& GetSceneLightSource();
    GIFalloffTables& GetFalloffTables() { return m_FalloffTables; }
    // Lights the kit is to bounce besides the scene's (those of bounce intensity 0 are left out;
    // area lights are kept but never sent), in place of the previous ones.
    void SetAdditionalLights(Light* const* lights, size_t count) override;
    size_t GetAdditionalLightCount() { return m_AdditionalLights.size(); }
    // Sends the scene's environment when its hash changed: the ambient settings' cube while realtime
    // environment lighting is on, else a cleared environment.
    void UpdateEnvironmentFromScene();
    // Sends the caller's cube (24 x resolution^2 floats) in place of the scene's until the scene's
    // environment changes; an empty array gives the scene's back at the next step. False for a cube of
    // another size.
    bool SetEnvironmentData(const float* values, size_t count) override;
    const dynamic_array<float>& GetEnvironmentBuffer() const { return m_EnvironmentBuffer; }
    const Hash128& GetSentEnvironmentHash() const { return m_EnvironmentHash; }
    size_t GetKitLightCount() { return m_SceneLights.size(); }

    // --- the frame step (EnlightenRuntimeFrame.cpp) ---
    // The frame's GI work, in order: nothing while realtime GI is off (the render pipeline does not
    // support realtime bakes, or realtime lightmaps are off), in a headless player,
    // without data or update manager, or while suspended; a rebuild of the update manager when its
    // thread count, texture format or lightmaps mode no longer match; a wait while the worker is busy
    // (unless synchronous); the material queue under the budget, holding the rest back while the
    // queue shrinks (at most four frames running); lights, worker properties, albedo under the budget,
    // one solver pass (every pass in synchronous mode), the upload of changed atlases and the release
    // of unused ones.
    void Update();
    // The tick source of the frame step's budgets and the tick length in nanoseconds; null restores
    // the platform tick counter.
    using TickSource = uint64_t (*)();
    void SetTickSource(TickSource source, double nanosecondsPerTick);
    // Whether realtime GI is on for the settings (IsRealtimeGIEnabled, which asks the render pipeline
    // through scripts); null restores it. For every manager of the process.
    using RealtimeGIQuery = bool (*)(const GISettings& settings);
    static void SetRealtimeGIQuery(RealtimeGIQuery query);
    // Whole milliseconds since the ticks given, rounded to the nearest.
    int64_t RoundedMillisecondsSince(uint64_t startTicks) const;
    int32_t GetIncompleteMaterialFrames() const { return m_IncompleteMaterialFrames; }
    // Rebuilds the update manager (removing and re-adding every loaded system and probe set, placed
    // by the mapping given, else by the current lightmap settings' one).
    void CreateUpdateManager(const EnlightenSceneMapping* mapping = nullptr);
    void PushWorkerProperties(bool force);

    // --- state, for the frame step and tests ---
    bool HasSceneData() const { return m_DataManager.GetSystemCount() != 0 || m_DataManager.GetProbeSetCount() != 0; }
    bool IsSuspended() const { return m_Suspended; }
    RadiosityDataManager& GetDataManager() { return m_DataManager; }
    Enlighten::BaseUpdateManager* GetExistingUpdateManager() const { return m_UpdateManager; }
    VOZAThreadGroup* GetThreadGroup() const { return m_ThreadGroup; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    const Enlighten::UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_WorkerProperties; }
    uint32_t GetWorkerPropertyPushCount() const { return m_WorkerPropertyPushes; }
    const dynamic_array<SphericalHarmonicsL2>& GetProbeOutput() const { return m_ProbeOutput; }
    KitItems& GetKitSystems() { return m_KitSystems; }
    KitItems& GetKitProbeSets() { return m_KitProbeSets; }
    const std::map<Hash128, AtlasedSystem*, Hash128Order>& GetSystems() const { return m_SystemByGuid; }
    const std::map<Hash128, std::unique_ptr<AtlasRecord>, Hash128Order>& GetAtlases() const { return m_Atlases; }
    const dynamic_array<Hash128>& GetPendingMaterialSystems() const { return m_PendingMaterialSystems; }
    size_t GetMaterialReadbackCount() const { return m_MaterialReadbacks.size(); }
    uint32_t GetOutputVersion() const { return m_OutputVersion; }
    uint64_t GetSolverPassCount() const { return m_SolverPassCount; }
    void SetProcessorCount(uint32_t count) { m_ProcessorCount = count; }
    // The environment every system and probe set is told to use.
    static Geo::GeoGuid GetEnvironmentGuid();

private:
    struct ProbeSetEntry
    {
        Enlighten::BaseProbeSet* probeSet = nullptr;
        int32_t updateCount = 0;
    };

    int32_t GetWantedWorkerThreadCount() const;
    void ClearEverything();
    void DestroyUpdateManager();
    void InsertPendingMaterialSystem(const Hash128& guid);
    bool ProcessPendingMaterialsAsync(const EnlightenSceneMapping& mapping, bool withEmission, double budgetMs);
    // The system's data when it can be rendered (every material buffer there), with its output size.
    RadiosityData* FindRenderableSystemData(const Hash128& guid, int32_t& width, int32_t& height);
    bool CompleteMaterialReadback(const Hash128& guid, const GIReadbackRecord& record);
    void ReleaseMaterialReadbacks();
    static double RealMaterialClock();
    void ReportAddSystemError(const Hash128& hash, const char* reason) const;

    bool m_SynchronousMode = false;
    dynamic_array<Hash128> m_PendingMaterialSystems;
    dynamic_array<Hash128> m_DirtyAlbedoSystems;
    SortedHashArray<GILightItem> m_SceneLights;
    SortedHashArray<GILightItem> m_AdditionalLights;
    std::unique_ptr<SceneLights> m_SceneLightSource;
    GIFalloffTables m_FalloffTables;
    bool IssueLight(const GILightItem& item);
    // Steps of the frame: false when the step ends there.
    bool RunMaterialStage(int32_t budgetMs);
    void RunAlbedoStage(int32_t budgetMs);
    void RunSolverStage();
    // Stores every probe set's update count; true when any changed.
    bool ReadProbeSetUpdateCounts();
    TickSource m_TickSource = nullptr;
    double m_NanosecondsPerTick = 1.0;
    // The pending queue's size at the previous step's start and the steps in a row that ended their
    // material work unfinished.
    int32_t m_PreviousPendingCount = 0;
    int32_t m_IncompleteMaterialFrames = 0;
    void ReleaseSceneLightSource();
    // One record per system whose asynchronous render is in flight.
    std::map<Hash128, std::unique_ptr<GIReadbackRecord>, Hash128Order> m_MaterialReadbacks;
    uint32_t m_AlbedoVersion = 0;
    MaterialClock m_MaterialClock = &RealMaterialClock;
    uint32_t m_OutputVersion = 0;
    RadiosityDataManager m_DataManager;
    int32_t m_WorkerThreadCount = 1;
    Enlighten::BaseUpdateManager* m_UpdateManager = nullptr;
    Enlighten::UpdateManagerWorkerProperties m_WorkerProperties;
    std::map<Hash128, Hash128, Hash128Order> m_SystemHashByGuid;
    std::map<Hash128, AtlasedSystem*, Hash128Order> m_SystemByGuid;
    std::map<Hash128, std::unique_ptr<AtlasRecord>, Hash128Order> m_Atlases;
    std::map<Hash128, ProbeSetEntry, Hash128Order> m_ProbeSetByGuid;
    dynamic_array<SphericalHarmonicsL2> m_ProbeOutput;
    KitItems m_KitSystems;
    KitItems m_KitProbeSets;
    bool m_AsyncMaterialUpdates = true;
    Hash128 m_EnvironmentHash;
    dynamic_array<float> m_EnvironmentBuffer{kMemGI};
    int32_t m_EnvironmentResolution = 8;
    bool m_Suspended = false;
    uint64_t m_SolverPassCount = 0;
    uint32_t m_ProcessorCount = 1;
    int32_t m_OutputTextureFormat = 22;
    int32_t m_LightmapsMode = 0;
    // The thread group the update manager runs on, and the pushes made (tests count them).
    VOZAThreadGroup* m_ThreadGroup = nullptr;
    uint32_t m_WorkerPropertyPushes = 0;
    // The probe output is handed to these light probes; detached before it changes.
    int32_t m_ProbeOutputOwner = 0;
};

// Whether the current lightmap settings ask for realtime lightmaps.
bool AreRealtimeLightmapsEnabled();

// The instance, or null before start-up and after shutdown.
IEnlighten* GetIEnlighten();
// Creates and destroys the instance and fills the frame step; the player's start-up registers it.
void InitializeEnlightenRuntime();
void CleanupEnlightenRuntime();
void RegisterEnlightenRuntimeStatics(InitCleanupRegistry& registry);
// The frame step of "PostLateUpdate/EnlightenRuntimeUpdate".
void EnlightenRuntimeUpdate();

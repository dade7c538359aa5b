#pragma once
// TextureStreamingManager: keeps only the mip levels of 2D textures that the cameras need, within a
// memory budget. It tracks every Texture2D and every renderer in the scene; each frame
// ("EarlyUpdate/UpdateTextureStreamingManager") it asks textures to load or drop the levels the
// previous frame's job chose, a few at a time, then schedules the job for the next batch of renderers.
// One instance, made at engine start (GetTextureStreamingManager). Main thread; the job runs on a
// worker behind m_JobFence and reads only its own references to the data and results.
#include "Runtime/Jobs/JobFence.h"
#include "Runtime/Streaming/TextureStreamingData.h"
#include "Runtime/Streaming/TextureStreamingJob.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Camera;
class Renderer;
class Texture2D;

// How textures load and drop levels. The engine's loader queues the streamed pixels' upload; tests
// put one of their own in its place.
class TextureMipLoader
{
public:
    virtual ~TextureMipLoader() = default;
    // The texture's pixels can be read again at another level (its data lies in a resource file).
    virtual bool CanStream(const Texture2D& texture) = 0;
    // Asks for `mip` as the largest resident level; true when accepted.
    virtual bool RequestMip(Texture2D& texture, int32_t mip) = 0;
    // The last accepted request has completed.
    virtual bool IsRequestComplete(Texture2D& texture) = 0;
};

// The streaming values of the current quality level.
struct TextureStreamingSettings
{
    bool addAllCameras = true;
    int32_t maxLevelReduction = 2;
    int32_t maxFileIORequests = 1024;
};

class TextureStreamingManager
{
public:
    static constexpr int32_t kDefaultRenderersPerFrame = 512;

    explicit TextureStreamingManager(MemLabelId label);
    ~TextureStreamingManager();
    TextureStreamingManager(const TextureStreamingManager&) = delete;
    TextureStreamingManager& operator=(const TextureStreamingManager&) = delete;

    void AddTexture(Texture2D& texture);
    void RemoveTexture(Texture2D& texture);
    void AddRenderer(Renderer& renderer);
    void RemoveRenderer(Renderer& renderer);
    // A level the texture keeps whatever the distance (-1: none). Nothing for textures that do not stream.
    void SetRequestedMip(Texture2D& texture, int32_t mip);
    // The next update rebuilds the renderer's links (a material's texture changed).
    void RefreshOwnerRenderer(Renderer& renderer);
    // A camera the job looks at in the coming update only (besides every camera with addAllCameras).
    void AddCamera(const StreamingCamera& camera);
    void AddCamera(const Camera& camera);

    void SetActive(bool active);
    bool GetActive() const { return m_Active; }
    void SetMemoryBudget(float megabytes);
    uint64_t GetMemoryBudget() const { return m_Budget; }
    void SetRenderersPerFrame(int32_t count);
    int32_t GetRenderersPerFrame() const { return m_RenderersPerFrame; }
    void SetSettings(const TextureStreamingSettings& settings) { m_Settings = settings; }
    // Null: the engine's loader.
    void SetMipLoader(TextureMipLoader* loader);

    // Streaming is on, the device supports it and the budget is not 0.
    bool IsStreamingRunning() const;
    // The loaded mip of a streaming texture, 0 for others.
    int32_t GetLoadedMip(const Texture2D& texture) const;
    int32_t GetStreamingMaxLevelReduction() const;
    // The level the texture's copy of the last results wants and budgets (0 for textures that do not
    // stream).
    int32_t GetWantedMip(const Texture2D& texture) const;
    int32_t GetBudgetedMip(const Texture2D& texture) const;
    const StreamingMemoryStatistics& GetStatistics() const { return m_Statistics; }
    int32_t GetPendingMipLoads() const { return m_PendingMipLoads; }
    int32_t GetStreamingTextureCount() const { return m_StreamingTextureCount; }
    int32_t GetNonStreamingTextureCount() const { return static_cast<int32_t>(m_NonStreamingTextures.size()); }
    int32_t GetRendererCount() const { return static_cast<int32_t>(m_Renderers.size()); }
    int32_t GetBatchCount() const { return m_Results->m_BatchCount; }
    const TextureStreamingData& GetData() const { return *m_Data; }

    // The per-frame step.
    void Update();
    // Waits for the running job, if any.
    void SyncJob();

private:
    uint8_t GetMipmapLimit() const;
    void ResetToFullResolution();
    // The first time streaming runs every live texture joins; every time, every renderer in the scene.
    void ActivateWhenRunning();
    void UpdateRendererVisibility(int32_t index, bool forceRebuild);
    // Visibility, links when due, bounds and scale of one renderer record (main thread, data unique).
    void UpdateRendererRecord(int32_t index);
    void RebuildRendererTextures(int32_t index);
    void AddTextureLinks(dynamic_array<StreamingTextureLink>& links, int32_t textureInstanceID, float metric,
                         float tilingX, float tilingY);
    void RecountPendingLoads();
    // Asks an idle texture for the budgeted level (never finer than the mipmap limit); true when accepted.
    bool RequestMip(int32_t index, uint8_t budgeted);
    void IssueMipRequests();
    void IssueResetRequests();
    void PublishFullResolutionStatistics();
    void CompactData();
    void PrepareAndScheduleJob(int32_t batchIndex);
    TextureMipLoader& Loader();

    MemLabelId m_Label;
    dynamic_array<StreamingCamera> m_CamerasThisFrame;
    uint64_t m_Budget = 0;
    TextureStreamingData* m_Data = nullptr;
    TextureStreamingResults* m_Results = nullptr;
    // Per texture: the wanted and budgeted mips of the last results (two bytes each).
    dynamic_array<uint8_t> m_TextureMips;
    int32_t m_ChangeCount = 0;
    dynamic_array<Texture2D*> m_NonStreamingTextures;
    dynamic_array<uint64_t> m_NonStreamingSizes; // each texture's memory when it joined
    uint64_t m_NonStreamingMemory = 0;
    StreamingMemoryStatistics m_Statistics;
    bool m_Dirty = true;
    int32_t m_StreamingTextureCount = 0;
    // By streaming index; null where freed. Textures leave in their PreDestroyCleanup.
    dynamic_array<Texture2D*> m_StreamingTextures;
    // By renderer record; renderers leave when they leave the scene.
    dynamic_array<Renderer*> m_Renderers;
    TextureStreamingJobData m_JobData;
    JobFence m_JobFence;
    int32_t m_BatchCounter = 0;
    int32_t m_RenderersPerFrame = kDefaultRenderersPerFrame;
    int32_t m_PendingMipLoads = 0;
    bool m_Resetting = false;
    bool m_Active = false;
    bool m_EverActivated = false;
    TextureStreamingSettings m_Settings;
    TextureMipLoader* m_Loader = nullptr;
};

// The job's view of a camera: its LOD parameters with no mip bias.
StreamingCamera MakeStreamingCamera(const Camera& camera);

// The process-wide manager; null before start-up and after shutdown.
TextureStreamingManager* GetTextureStreamingManager();
// Start-up registry node: makes the manager, installs the texture and renderer hooks and the player-loop
// step; the clean-up node undoes it.
void RegisterTextureStreamingManagerStatics();
void InitializeTextureStreamingManager();
void CleanupTextureStreamingManager();

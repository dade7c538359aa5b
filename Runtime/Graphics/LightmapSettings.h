#pragma once
// LightmapSettings (class ID 157, version 11): a scene's baked lightmaps, its light-probe set, its
// lightmaps mode, its global-illumination settings and its realtime-GI scene mapping; the active
// scene's sits in slot 22 of the manager table. What a render pass reads lives apart, in the
// reference-counted SharedLightmapSettingsData. No lightmap is baked on this host: scenes carry
// empty settings. The object lives on the main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class Texture2D;

// "LightmapData", version 2.
struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;
    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

enum class EnvironmentLightingMode : uint32_t
{
    Realtime = 0,
    Baked = 1,
};

// "GISettings", version 2.
struct GISettings
{
    int32_t m_UnserializedInteger = 8;
    float m_UnserializedFactor = 1.0f; // read by the realtime GI side with the two scales
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    uint32_t m_EnvironmentLightingMode = static_cast<uint32_t>(EnvironmentLightingMode::Realtime);
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;
    // Every field back to its default.
    void Reset() { *this = GISettings(); }
    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The three texture IDs of one lightmap.
struct LightmapTextureIDs
{
    TextureID color;
    TextureID directional;
    TextureID shadowMask;
};

enum class LightmapsMode : int32_t
{
    NonDirectional = 0,
    Directional = 1,
};

// What render passes read. Created with one reference; the last release frees it. Read by any
// thread holding it and released from any thread.
class SharedLightmapSettingsData
{
public:
    explicit SharedLightmapSettingsData(MemLabelId label);
    // A deep copy with one reference.
    SharedLightmapSettingsData(MemLabelId label, const SharedLightmapSettingsData& other);
    SharedLightmapSettingsData(const SharedLightmapSettingsData&) = delete;
    SharedLightmapSettingsData& operator=(const SharedLightmapSettingsData&) = delete;

    void AddRef() const { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record when this was the last reference. Any thread.
    void Release() const;
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    MemLabelId m_Label;
    int32_t m_LightmapsMode = static_cast<int32_t>(LightmapsMode::Directional);
    // The baked lighting's mode (2, subtractive, rules combined directional lightmaps out); 0 while
    // nothing is baked.
    int32_t m_LightingMode = 0;
    bool m_HasShadowMasks = false;
    dynamic_array<LightmapTextureIDs> m_LightmapTextures;
    // Per realtime-GI atlas; stays empty, as nothing is baked (every renderer's realtime lightmap
    // index is 0xFFFF).
    dynamic_array<LightmapTextureIDs> m_RealtimeLightmaps;
    GISettings m_GISettings;

    // Only Release destroys a record.
    ~SharedLightmapSettingsData() = default;

private:
    mutable std::atomic<int32_t> m_RefCount{1};
};

class LightmapSettings final : public LevelGameManager
{
    QUARN_DECLARE_OBJECT(LightmapSettings, LevelGameManager)
    // Version 11: "m_EnlightenSceneMapping", "m_LightProbes" ("PPtr<LightProbes>"), "m_Lightmaps"
    // (vector of "LightmapData"), "m_LightmapsMode" ("int"), "m_GISettings", "m_UseShadowmask"
    // ("bool"). Older versions convert on the safe read.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    static constexpr int16_t kSerializedVersion = 11;
    static constexpr int32_t kMaxLightmaps = 0xFFFD;

    LightmapSettings(MemLabelId label, ObjectCreationMode mode);
    // The lightmap settings manager lives from the class's start-up to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // GI settings back to their defaults, shadow masks on; lightmaps, probes and mode stay.
    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // One more reference on the shared record; the caller drops it with ReleaseSharedData. A render
    // pass takes one at its start and drops it at its end, and every change on the main thread first
    // copies the record when anybody else still holds it, so a holder never sees a change.
    SharedLightmapSettingsData* AcquireSharedData();
    static void ReleaseSharedData(SharedLightmapSettingsData* data);
    // Replaces a record somebody else holds by a private copy. Every change goes through it.
    void MakeSharedDataUnique();
    const SharedLightmapSettingsData& GetSharedData() const { return *m_SharedData; }

    // The shared GI settings, made unique first.
    GISettings& GetGISettings();
    int32_t GetLightmapsMode() const { return m_SharedData->m_LightmapsMode; }
    void SetLightmapsMode(int32_t mode);
    bool GetUseShadowmask() const { return m_UseShadowmask; }
    void SetUseShadowmask(bool use) { m_UseShadowmask = use; }

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the lightmaps (at most kMaxLightmaps; more logs an error and changes nothing).
    void SetLightmaps(const LightmapData* lightmaps, size_t count);
    void UpdateLightmapTextureIDs();
    void SetRealtimeLightmaps(const LightmapTextureIDs* entries, size_t count);

    // --- per-scene bookkeeping of additively loaded scenes ---
    // Appends a loaded scene's lightmaps and records their range; nothing for none. More than
    // kMaxLightmaps in all logs an error and appends nothing (false).
    bool AppendLightmaps(int32_t sceneHandle, const LightmapData* lightmaps, size_t count);
    // Removes the scene's lightmaps; the shift the baked indices of the scenes after it take
    // (kNoIndexShift when it had none or was the last).
    uint64_t RemoveLightmapsForScene(int32_t sceneHandle);
    // A single load: every lightmap (when there are any) and the whole mapping belong to the scene.
    void ResetSceneRanges(int32_t sceneHandle);
    // The active scene changed: probes, lightmaps, their ranges, the mapping and the realtime lightmaps
    // come from the source; mode, GI settings and shadow masks stay.
    void CopyLightmapSettings(const LightmapSettings& source);
    const dynamic_array<SceneDataRange>& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

    PPtr<Object> GetLightProbes() const { return m_LightProbes; }
    void SetLightProbes(PPtr<Object> probes) { m_LightProbes = probes; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }

protected:
    ~LightmapSettings() override;

private:
    template <class TransferFunction> void ConvertOldVersions(TransferFunction& transfer);

    EnlightenSceneMapping m_EnlightenSceneMapping;
    PPtr<Object> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    dynamic_array<SceneDataRange> m_LightmapSceneRanges;
    bool m_UseShadowmask = true;
    SharedLightmapSettingsData* m_SharedData = nullptr;
};

// The texture ID a missing lightmap texture binds (the built-in black texture's); TextureID() until set.
void SetLightmapFallbackTextureID(TextureID id);
TextureID GetLightmapTextureID(const Texture2D* texture);

// The two lightmap index slots of a renderer object (0 baked, 1 realtime), null for an object that is
// no renderer; the renderer classes install it, since they lie above this library.
using RendererLightmapIndexFunction = uint16_t* (*)(Object& object, int32_t which);
void SetRendererLightmapIndexFunction(RendererLightmapIndexFunction function);
// Moves every renderer's baked index b by the baked shift's delta when start <= b <= 0xFFFD, and its
// realtime index by the realtime shift the same way (16-bit wrap); 0xFFFE and 0xFFFF stay. Objects
// that are no renderer are skipped. Main thread.
void ShiftRendererLightmapIndices(Object* const* renderers, size_t count, uint64_t bakedShift, uint64_t realtimeShift);

// The lighting settings manager's GI settings, its lighting data made private first, so a change never
// reaches a copy that shares it.
GISettings& GetWritableGISettings();
// Both ask the script side whether the render pipeline supports realtime-baked lighting, on every call
// (false when it does not answer, or throws: the exception is logged). Realtime GI then needs the
// realtime lightmaps switch; realtime environment lighting also needs the environment lit in realtime
// or no baked lightmaps. Main thread.
bool IsRealtimeGIEnabled(const GISettings& settings);
bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings);

// The active scene's settings in slot 22; GetLightmapSettingsPtr gives null when no scene brought any.
LightmapSettings& GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();

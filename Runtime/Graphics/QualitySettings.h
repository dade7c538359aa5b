#pragma once
// QualitySettings (class ID 47): the project's quality levels, loaded from the first data file into slot 11 of the
// manager table, and the index of the current level. Each level is a record of rendering limits (shadows,
// anti-aliasing, vertical synchronisation, texture and LOD limits, particle and streaming budgets) that the systems
// which render read from the current level. The chosen level is remembered in the player preferences; applying a level
// re-requests the screen's resolution when its anti-aliasing or synchronisation changes, and its anisotropic-textures
// mode and texture-quality mip limit reach every texture. The LOD and texture-streaming values of a level are kept
// where the LOD groups and the streaming upload read them (GetPushedQualityValues); no system here reads them. Threads:
// main thread.
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// One quality level. A new record holds the lowest built-in level's values; CheckConsistency
// clamps the fields whose ranges the comments give.
struct QualitySetting
{
    core::string name;
    int32_t pixelLightCount = 0;      // at least 0
    int32_t shadows = 0;              // 0 off, 1 hard only, 2 all
    int32_t shadowResolution = 0;     // 0 low to 3 very high
    int32_t shadowProjection = 1;     // 0 close fit, 1 stable fit
    int32_t shadowCascades = 1;       // 1, 2 or 4
    float shadowDistance = 15.0f;     // at least 0
    float shadowNearPlaneOffset = 3.0f; // at least 0
    float shadowCascade2Split = 0.33333334f;
    Vector3f shadowCascade4Split = Vector3f(0.06666667f, 0.2f, 0.46666667f);
    int32_t shadowmaskMode = 0;
    int32_t skinWeights = 1;          // bones per vertex: 0, 1, 2, 4 or 255 (unlimited)
    int32_t textureQuality = 1;       // mip levels dropped from every texture, 0 to 10
    int32_t anisotropicTextures = 0;  // 0 off, 1 per texture, 2 forced on
    int32_t antiAliasing = 0;         // samples: 0, 2, 4 or 8
    int32_t vSyncCount = 0;           // vertical blanks per frame, 0 (off) to 4
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;             // above 0.01
    int32_t maximumLODLevel = 0;      // 0 to 7
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f; // megabytes
    int32_t streamingMipmapsRenderersPerFrame = 512;  // at least 1
    int32_t streamingMipmapsMaxLevelReduction = 2;    // 1 to 7
    int32_t streamingMipmapsMaxFileIORequests = 1024; // at least 1
    int32_t asyncUploadTimeSlice = 2;  // milliseconds per frame
    int32_t asyncUploadBufferSize = 16; // megabytes
    bool asyncUploadPersistentBuffer = true;
    float resolutionScalingFixedDPIFactor = 1.0f;

    // The field ranges above.
    void CheckConsistency();

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};
using QualityLevel = QualitySetting;

// The built-in levels, lowest first.
constexpr int32_t kBuiltinQualityLevelCount = 6;
extern const char* const kQualityLevelNames[kBuiltinQualityLevelCount];
// The built-in level of that index (0 "Very Low" to 5 "Ultra").
QualitySetting MakeBuiltinQualityLevel(int32_t index);

// The integer player preference that keeps the last level chosen from script code.
constexpr const char* kQualityLevelPreferenceKey = "QuarnGraphicsQuality";

// Stored form (version 5): "m_CurrentQuality", "m_QualitySettings" (a vector of QualitySetting,
// version 2) and "m_StrippedMaximumLODLevel". The converting reader also takes the older forms. A
// stored form whose data runs out is refused as a whole: the levels read before are dropped. A read
// list is never left empty (the built-in "High" level stands in), so a current level always exists.
class QualitySettings final : public GlobalGameManager
{
    QUARN_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // The six built-in levels, the highest current.
    void Reset() override;
    // An empty list gains the built-in "High" level; every level's fields and the current index are
    // clamped to their ranges.
    void CheckConsistency() override;
    // After loading: the level the player preferences remember (else the stored one) becomes current
    // and is applied.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The levels in order; an empty list is refused (logged) and the levels stay.
    void SetLevels(const dynamic_array<QualitySetting>& levels);
    const dynamic_array<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int32_t GetLevelCount() const { return static_cast<int32_t>(m_QualitySettings.size()); }
    void GetNames(dynamic_array<core::string>& names) const;

    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    // Clamps the index to the levels, makes it current, remembers it in the player preferences and
    // applies the level (the expensive changes only when asked).
    void SetCurrentIndex(int32_t index, bool applyExpensiveChanges);
    // The index the stored form names, clamped to the levels, neither remembered in the preferences
    // nor applied (for the writers of data).
    void SetStoredCurrentIndex(int32_t index);
    const QualitySetting& GetCurrent() const { return m_QualitySettings[m_CurrentQuality]; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    // The lowest maximum LOD level a build keeps (for the writers of data).
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

    // Setters of the current level's values.
    void SetShadowQuality(int32_t value);    // clamped to 0 to 2
    void SetShadowResolution(int32_t value); // clamped to 0 to 3
    void SetShadowProjection(int32_t value); // 1 for any value above 0, else 0
    void SetShadowDistance(float value);     // negative values become 0
    void SetShadowCascades(int32_t value);   // stored as given: shadow set-up fits one tile for counts but 1, 2 and 4
    void SetAntiAliasing(int32_t value);     // stored, then clamped as CheckConsistency does
    void SetVSyncCount(int32_t value);       // stored, clamped, and the screen set up again

    // Pushes the current level to the engine: anisotropic filtering and the texture mip limit to the
    // textures, the LOD and streaming values to GetPushedQualityValues. previousIndex names the level
    // it replaces (-1 none): the screen is set up again when asked for expensive changes and the
    // anti-aliasing or synchronisation differs from that level's.
    void ApplySettings(int32_t previousIndex, bool applyExpensiveChanges);

protected:
    ~QualitySettings() override = default;

private:
    template <class TransferFunction> void TransferOlderForms(TransferFunction& transfer, dynamic_array<QualitySetting>& levels,
                                                              int32_t& current);
    void RefreshScreenForQualityChange();
    // Every reader of the current level relies on it: an empty list gains the built-in "High" level
    // and the index is clamped to the list.
    void EnsureCurrentLevel();

    dynamic_array<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

// What the last ApplySettings pushed out for the LOD groups and texture streaming. The maximum LOD
// level is at least the stripped one while the world plays.
struct QualityPushedValues
{
    float lodBias = 1.0f;
    int32_t maximumLODLevel = 0;
    bool streamingMipmapsActive = false;
    float streamingMipmapsMemoryBudget = 512.0f;
    int32_t streamingMipmapsRenderersPerFrame = 512;
    uint32_t applyCount = 0;
};
const QualityPushedValues& GetPushedQualityValues();

// The settings in slot 11, or null before they are loaded.
QualitySettings* GetQualitySettingsPtr();
// Fills the device layer's sync-interval hook with the current quality level's vSyncCount.
void InstallQualitySyncIntervalHook();

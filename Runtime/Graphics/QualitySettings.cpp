/*
 * Keeps a list of quality levels and the index of the current one, and pushes the current level's
 * values to the rest of the engine. Levels come from a built-in table or from stored data, whose
 * older forms are converted while reading. Changes of index and some setters go through
 * ApplySettings, which sets the texture module's switches, fills one shared record of pushed
 * values and, on request, refreshes the screen. The vertical sync count is not pushed: a graphics
 * device hook reads it from the current level whenever it is called. Setters index the list
 * unchecked, so the list must stay non-empty and the index inside it.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include "PlatformDependent/PlatformServices/PlayerPrefs.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/TransferUtility.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <algorithm>

QUARN_IMPLEMENT_OBJECT(QualitySettings, 47, "", TypeFlags::None)

const char* const kQualityLevelNames[kBuiltinQualityLevelCount] = {"Very Low", "Low",       "Medium",
                                                                   "High",     "Very High", "Ultra"};

namespace QualitySettingsCpp
{
// Index of "High" in the built-in table, the one level that EnsureCurrentLevel gives to an empty
// list.
constexpr int32_t kHighLevel = 3;
// Data marked 4 or lower goes through TransferOlderForms, so a change of the stored form needs a
// higher number here and a matching step there.
constexpr int32_t kStoredVersion = 5;
// Written by ApplySettings and handed out by GetPushedQualityValues. It belongs to the file and
// not to a QualitySettings object, so it keeps the last applied values whichever object applied
// them.
QualityPushedValues s_Pushed;
// Version of one level record, counted apart from the list's version: a record at 1 still holds
// syncToVBL in place of a count.
constexpr int32_t kLevelStoredVersion = 2;
// The per-level records of the oldest stored form, lowest first.
const char* const kOldLevelRecordNames[kBuiltinQualityLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                     "Good",    "Beautiful", "Fantastic"};

// The built-in levels differ in these columns; every other field keeps a new record's value.
struct BuiltinColumn
{
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode, skinWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};
// Rows are matched to BuiltinColumn by position alone, so moving or inserting a field there means
// changing all six rows. Row 4, "Very High", reads as 3 pixel lights, shadows 2, shadow resolution
// 2, 2 cascades, distance 70, and further on anti-aliasing 2 and vSyncCount 1.
const BuiltinColumn kBuiltin[kBuiltinQualityLevelCount] = {
    {0, 0, 0, 1, 15.0f, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {0, 0, 0, 1, 20.0f, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {1, 1, 0, 1, 20.0f, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
    {2, 2, 1, 2, 40.0f, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {3, 2, 2, 2, 70.0f, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {4, 2, 2, 4, 150.0f, 1, 255, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};

// With three levels, index 7 gives 2 and index -1 gives 0.
int32_t ClampIndex(int32_t index, int32_t count)
{
    // At most count - 1 first, then negative values 0: an empty list gives 0.
    return std::max(std::min(index, count - 1), 0);
}
} // namespace QualitySettingsCpp

// Starts from a default record and overwrites only the name and the table's columns. An index
// outside the table takes the nearest row: -1 gives "Very Low" and 9 gives "Ultra".
QualitySetting MakeBuiltinQualityLevel(int32_t index)
{
    const QualitySettingsCpp::BuiltinColumn& c =
        QualitySettingsCpp::kBuiltin[std::clamp(index, 0, kBuiltinQualityLevelCount - 1)];
    QualitySetting level;
    level.name = kQualityLevelNames[std::clamp(index, 0, kBuiltinQualityLevelCount - 1)];
    level.pixelLightCount = c.pixelLightCount;
    level.shadows = c.shadows;
    level.shadowResolution = c.shadowResolution;
    level.shadowCascades = c.shadowCascades;
    level.shadowDistance = c.shadowDistance;
    level.shadowmaskMode = c.shadowmaskMode;
    level.skinWeights = c.skinWeights;
    level.textureQuality = c.textureQuality;
    level.anisotropicTextures = c.anisotropicTextures;
    level.antiAliasing = c.antiAliasing;
    level.vSyncCount = c.vSyncCount;
    level.softParticles = c.softParticles;
    level.softVegetation = c.softVegetation;
    level.realtimeReflectionProbes = c.realtimeReflectionProbes;
    level.billboardsFaceCameraPosition = c.billboardsFaceCameraPosition;
    level.lodBias = c.lodBias;
    level.particleRaycastBudget = c.particleRaycastBudget;
    return level;
}

// Brings stored or assigned values back into range in place. Running it again changes nothing, so
// it may be called after any edit.
void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = shadowProjection > 0 ? 1 : 0;
    // Only 1, 2 and 4 cascades remain: 0 becomes 1, 3 drops to 2 and 6 drops to 4.
    shadowCascades = shadowCascades < 1 ? 1 : shadowCascades == 3 ? 2 : std::min(shadowCascades, 4);
    shadowDistance = std::max(shadowDistance, 0.0f);
    shadowNearPlaneOffset = std::max(shadowNearPlaneOffset, 0.0f);
    // Results are 0, 1, 2, 4 or 255. A count of 3 rounds up to 4, and anything above 4 becomes
    // 255, the value the "Ultra" row uses.
    skinWeights = skinWeights < 1 ? 0 : skinWeights <= 2 ? skinWeights : skinWeights <= 4 ? 4 : 255;
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 2);
    // Rounds down to 0, 2, 4 or 8 samples: 1 gives 0, 3 gives 2, 7 gives 4 and 16 gives 8.
    antiAliasing = antiAliasing < 2 ? 0 : antiAliasing < 4 ? 2 : antiAliasing < 8 ? 4 : 8;
    vSyncCount = std::clamp(vSyncCount, 0, 4);
    // Written so that NaN also becomes the floor.
    lodBias = lodBias > 0.01f ? lodBias : 0.01f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
    streamingMipmapsRenderersPerFrame = std::max(streamingMipmapsRenderersPerFrame, 1);
    streamingMipmapsMaxLevelReduction = std::clamp(streamingMipmapsMaxLevelReduction, 1, 7);
    streamingMipmapsMaxFileIORequests = std::max(streamingMipmapsMaxFileIORequests, 1);
}

// The calls, with their Align steps after runs of bools, set the layout of a stored level. Adding,
// moving or removing one changes the form and calls for a new kLevelStoredVersion with a
// conversion for older data.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(QualitySettingsCpp::kLevelStoredVersion);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(skinWeights, "skinWeights");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // The field's older name.
        if (!transfer.DidReadLastField())
            transfer.Transfer(skinWeights, "blendWeights");
    }
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    transfer.Transfer(vSyncCount, "vSyncCount");
    // Runs after vSyncCount has been read, because for a version 1 record it must replace that
    // value: true becomes 1, false or an absent field becomes 0.
    if constexpr (TransferFunction::IsSafeReading())
    {
        // The first form stored only whether to wait for the vertical blank.
        if (transfer.IsVersionAtMost(1))
        {
            bool syncToVBL = false;
            transfer.Transfer(syncToVBL, "syncToVBL");
            vSyncCount = syncToVBL ? 1 : 0;
        }
    }
    transfer.Transfer(softParticles, "softParticles");
    transfer.Transfer(softVegetation, "softVegetation", kMetaHidden);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes");
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(streamingMipmapsActive, "streamingMipmapsActive");
    transfer.Transfer(streamingMipmapsAddAllCameras, "streamingMipmapsAddAllCameras");
    transfer.Align();
    transfer.Transfer(streamingMipmapsMemoryBudget, "streamingMipmapsMemoryBudget");
    transfer.Transfer(streamingMipmapsRenderersPerFrame, "streamingMipmapsRenderersPerFrame");
    transfer.Transfer(streamingMipmapsMaxLevelReduction, "streamingMipmapsMaxLevelReduction");
    transfer.Transfer(streamingMipmapsMaxFileIORequests, "streamingMipmapsMaxFileIORequests");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    transfer.Transfer(asyncUploadPersistentBuffer, "asyncUploadPersistentBuffer");
    transfer.Align();
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
}

QUARN_INSTANTIATE_TRANSFER(QualitySetting)

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    Reset();
}

// Leaves the six built-in levels with "Ultra", index 5, as the current one. The constructor relies
// on this, so a new object has a usable list before anything is loaded.
void QualitySettings::Reset()
{
    GlobalGameManager::Reset();
    m_QualitySettings.clear();
    for (int32_t i = 0; i < kBuiltinQualityLevelCount; ++i)
        m_QualitySettings.push_back(MakeBuiltinQualityLevel(i));
    m_CurrentQuality = kBuiltinQualityLevelCount - 1;
}

// Writing passes the members straight through, while reading works on copies and commits them at
// the end.
template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    using namespace QualitySettingsCpp;
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    if constexpr (!TransferFunction::IsReadingAny())
    {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
        transfer.Transfer(m_QualitySettings, "m_QualitySettings");
        transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
    }
    else
    {
        // Read into copies (absent fields keep the values they have now), and take them only when the
        // data held all of them: a cut or damaged stored form must not leave half a list behind.
        int32_t current = m_CurrentQuality;
        // Seeded from the present list, so data without the field leaves the levels as they are.
        dynamic_array<QualitySetting> levels(m_QualitySettings);
        int32_t stripped = m_StrippedMaximumLODLevel;
        transfer.Transfer(current, "m_CurrentQuality");
        transfer.Transfer(levels, "m_QualitySettings");
        // Older forms are found by field name and version, which only the safe reader can do. This
        // comes before the commit so that converted levels pass the same end-of-data check.
        if constexpr (TransferFunction::IsSafeReading())
            TransferOlderForms(transfer, levels, current);
        transfer.Transfer(stripped, "m_StrippedMaximumLODLevel");
        QUARN_FAIL_RETURN_VOID_IF(
            ReadRanOutOfData(transfer),
            "QualitySettings: the stored quality levels run past the end of their data; the levels "
            "are left as they were");
        m_CurrentQuality = current;
        m_QualitySettings = levels;
        m_StrippedMaximumLODLevel = stripped;
        // The stored index may lie past the stored list, or the list may be empty, and the setters
        // index with no check of their own.
        EnsureCurrentLevel();
    }
}

// Converts in steps from newest to oldest. Version 5 data returns at once, version 4 gets the
// default index and names, version 3 also has its list rebuilt from the named records, and version
// 2 or lower also has the shadow projection set to 0.
template <class TransferFunction>
void QualitySettings::TransferOlderForms(TransferFunction& transfer, dynamic_array<QualitySetting>& levels,
                                         int32_t& current)
{
    using namespace QualitySettingsCpp;
    if (!transfer.IsVersionAtMost(4))
        return;
    // Before one list served every platform, the player started on the mobile default.
    int32_t standaloneDefault = 3;
    // Index 2, "Medium" among the built-in levels, is what current becomes when the data has no
    // mobile default.
    int32_t mobileDefault = 2;
    transfer.Transfer(standaloneDefault, "m_DefaultStandaloneQuality");
    transfer.Transfer(mobileDefault, "m_DefaultMobileQuality");
    transfer.Transfer(current, "m_EditorQuality");
    current = mobileDefault;
    // Only a list of exactly six can be matched to the built-in names by position; a list of
    // another length keeps the names it was stored with.
    if (levels.size() == kBuiltinQualityLevelCount)
    {
        for (int32_t i = 0; i < kBuiltinQualityLevelCount; ++i)
            levels[i].name = kQualityLevelNames[i];
    }
    if (!transfer.IsVersionAtMost(3))
        return;
    // The oldest form kept six named records instead of a list.
    levels.clear();
    for (int32_t i = 0; i < kBuiltinQualityLevelCount; ++i)
    {
        // The built-in level goes in first, so fields missing from the old record keep that
        // level's values, not the plain defaults.
        levels.push_back(MakeBuiltinQualityLevel(i));
        transfer.Transfer(levels.back(), kOldLevelRecordNames[i]);
        if (transfer.IsVersionAtMost(2))
            levels.back().shadowProjection = 0;
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(QualitySettings)

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    EnsureCurrentLevel();
}

// Restores what the rest of the class depends on: at least one level and an index inside the list.
// An empty list becomes a single "High" level with index 0.
void QualitySettings::EnsureCurrentLevel()
{
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeBuiltinQualityLevel(QualitySettingsCpp::kHighLevel));
    m_CurrentQuality = QualitySettingsCpp::ClampIndex(m_CurrentQuality, GetLevelCount());
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // The player's saved choice wins over the index from the loaded data, which serves as the
    // fallback. It is clamped because the list may have changed since it was saved: a saved 5 with
    // three levels gives 2.
    const int32_t preferred = PlayerPrefs::GetInt(kQualityLevelPreferenceKey, m_CurrentQuality);
    m_CurrentQuality = QualitySettingsCpp::ClampIndex(preferred, GetLevelCount());
    // -1 stands for no previous level, so there is nothing to compare and the screen is not
    // refreshed during loading.
    ApplySettings(-1, false);
}

// Replaces the list and clamps the index but applies nothing: pushed values and texture switches
// keep their state until the next ApplySettings.
void QualitySettings::SetLevels(const dynamic_array<QualitySetting>& levels)
{
    QUARN_FAIL_RETURN_VOID_IF(levels.empty(),
                              "QualitySettings: a project needs at least one quality level; the levels are unchanged");
    m_QualitySettings = levels;
    m_CurrentQuality = QualitySettingsCpp::ClampIndex(m_CurrentQuality, GetLevelCount());
}

void QualitySettings::GetNames(dynamic_array<core::string>& names) const
{
    names.clear();
    for (const QualitySetting& level : m_QualitySettings)
        names.push_back(level.name);
}

void QualitySettings::SetCurrentIndex(int32_t index, bool applyExpensiveChanges)
{
    // Taken before the change, since ApplySettings compares the old level with the new one.
    const int32_t previous = m_CurrentQuality;
    m_CurrentQuality = QualitySettingsCpp::ClampIndex(index, GetLevelCount());
    // Saves the clamped index, not the requested one, so AwakeFromLoad later finds a level that
    // existed at the time.
    PlayerPrefs::SetInt(kQualityLevelPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

// Unlike SetCurrentIndex, this neither saves the preference nor applies the level.
void QualitySettings::SetStoredCurrentIndex(int32_t index)
{
    m_CurrentQuality = QualitySettingsCpp::ClampIndex(index, GetLevelCount());
}

// Edits the current level's record in place, so the value stays with that level when another is
// selected. Nothing is pushed, as ApplySettings does not handle the shadow fields.
void QualitySettings::SetShadowQuality(int32_t value)
{
    m_QualitySettings[m_CurrentQuality].shadows = std::clamp(value, 0, 2);
}

void QualitySettings::SetShadowResolution(int32_t value)
{
    m_QualitySettings[m_CurrentQuality].shadowResolution = std::clamp(value, 0, 3);
}

void QualitySettings::SetShadowProjection(int32_t value)
{
    m_QualitySettings[m_CurrentQuality].shadowProjection = value > 0 ? 1 : 0;
}

void QualitySettings::SetShadowDistance(float value)
{
    m_QualitySettings[m_CurrentQuality].shadowDistance = std::max(value, 0.0f);
}

void QualitySettings::SetShadowCascades(int32_t value)
{
    m_QualitySettings[m_CurrentQuality].shadowCascades = value;
}

void QualitySettings::SetAntiAliasing(int32_t value)
{
    QualitySetting& level = m_QualitySettings[m_CurrentQuality];
    if (level.antiAliasing == value)
        return;
    level.antiAliasing = value;
    // Rounds the new value before it is used, so a request for 3 is stored as 2. It goes over
    // every level, not just this one.
    CheckConsistency();
    ApplySettings(-1, false);
}

void QualitySettings::SetVSyncCount(int32_t value)
{
    QualitySetting& level = m_QualitySettings[m_CurrentQuality];
    if (level.vSyncCount == value)
        return;
    level.vSyncCount = value;
    // Must come before the refresh, because the sync interval hook reads this field directly: a
    // request for 9 has to be 4 by then.
    CheckConsistency();
    ApplySettings(-1, false);
    RefreshScreenForQualityChange();
}

// Pushes the current level. The cheap part runs on each call with a non-empty list; the screen
// refresh also needs applyExpensiveChanges and a valid previous index.
void QualitySettings::ApplySettings(int32_t previousIndex, bool applyExpensiveChanges)
{
    if (GetLevelCount() == 0)
        return;
    const QualitySetting& current = GetCurrent();
    // The texture module's switches re-apply every texture's sampler settings when the mode changes
    // and upload every mipmapped texture again when the limit changes.
    Texture::SetAnisotropicFilteringMode(current.anisotropicTextures, false);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    QualityPushedValues& pushed = QualitySettingsCpp::s_Pushed;
    pushed.lodBias = current.lodBias;
    pushed.maximumLODLevel = current.maximumLODLevel;
    // While playing, the stripped level is a lower bound: a setting of 0 with 2 stripped pushes 2.
    // Only the pushed copy is raised; the level keeps its own value.
    if (IsPlaying())
        pushed.maximumLODLevel = std::max(pushed.maximumLODLevel, m_StrippedMaximumLODLevel);
    pushed.streamingMipmapsActive = current.streamingMipmapsActive;
    pushed.streamingMipmapsMemoryBudget = current.streamingMipmapsMemoryBudget;
    pushed.streamingMipmapsRenderersPerFrame = current.streamingMipmapsRenderersPerFrame;
    // Goes up even when the values are the same as before, so it counts applications, not changes.
    ++pushed.applyCount;
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= GetLevelCount())
        return;
    const QualitySetting& previous = m_QualitySettings[previousIndex];
    // Going from "Medium" to "High" leaves both fields at 0 and 1 and skips the refresh; going on
    // to "Very High" raises anti-aliasing from 0 to 2 and triggers it.
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        RefreshScreenForQualityChange();
}

// The reference is to the shared record itself, so a caller that keeps it sees later applications
// without asking again.
const QualityPushedValues& GetPushedQualityValues()
{
    return QualitySettingsCpp::s_Pushed;
}

// Does nothing when there is no screen manager.
void QualitySettings::RefreshScreenForQualityChange()
{
    // The back buffer's sample count and the synchronisation are set up with the screen.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->RequestCurrentResolution();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerPtrFromContext(kQualitySettingsSlot));
}

void InstallQualitySyncIntervalHook()
{
    // Captures nothing and looks the manager up on each call, so it follows a replaced manager or
    // a changed level without being installed again.
    GetGfxDeviceServiceHooks().getSyncInterval = []() -> int32_t {
        const QualitySettings* settings = GetQualitySettingsPtr();
        // Without a manager or any level the interval is 0.
        if (settings == nullptr || settings->GetLevelCount() == 0)
            return 0;
        return settings->GetCurrent().vSyncCount;
    };
}

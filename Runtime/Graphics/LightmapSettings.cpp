/*
 * Holds a scene's lightmaps and global illumination settings, and keeps a reference-counted block
 * of derived data for other holders. Changes to the block go through MakeSharedDataUnique, which
 * copies it first when somebody else holds a reference, so an acquired block keeps its contents.
 * Whenever the lightmap array changes, UpdateLightmapTextureIDs rebuilds the block's texture IDs.
 * Lightmaps are appended and removed per scene; a removal returns an index shift that the caller
 * hands to ShiftRendererLightmapIndices so that renderers keep pointing at their lightmaps.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/LightmapSettingsManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/IdentifierTransfer.h"
#include "Runtime/BaseClasses/Serialize/Transfer/MathTransfer.h"

#include <algorithm>
#include <atomic>

QUARN_IMPLEMENT_OBJECT(LightmapSettings, 157, "", TypeFlags::None)

namespace LightmapSettingsCpp
{
// Relaxed access is enough, because the ID is a single value and no other data is published
// through it.
std::atomic<uint32_t> s_FallbackTextureID{0};
// While this is null, ShiftRendererLightmapIndices does nothing.
RendererLightmapIndexFunction s_RendererLightmapIndex = nullptr;

// The largest index a shift moves; 0xFFFE and 0xFFFF are markers, not lightmaps.
constexpr uint32_t kLastShiftedIndex = 0xFFFD;

// With a shift that starts at 5 and has delta -2, index 5 becomes 3, index 4 stays, and 0xFFFF
// stays because it lies above the last shifted index.
void ShiftIndex(uint16_t& index, uint64_t shift)
{
    const int32_t delta = GetIndexShiftDelta(shift);
    if (delta != 0 && index >= GetIndexShiftStart(shift) && index <= kLastShiftedIndex)
        index = static_cast<uint16_t>(static_cast<int32_t>(index) + delta);
}
} // namespace LightmapSettingsCpp

template <class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Version 1 data has this texture under another name, so it is read into the same member
        // before the current name is tried.
        if (transfer.IsVersionAtMost(1))
            transfer.TransferWithTypeString(m_DirLightmap, "m_IndirectLightmap", "PPtr<Texture2D>");
    }
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
}
QUARN_INSTANTIATE_TRANSFER(LightmapData)

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    if constexpr (TransferFunction::IsWriting())
    {
        // Baked environment lighting without baked lightmaps is stored as realtime.
        uint32_t mode = m_EnvironmentLightingMode;
        if (!m_EnableBakedLightmaps && mode == static_cast<uint32_t>(EnvironmentLightingMode::Baked))
            mode = static_cast<uint32_t>(EnvironmentLightingMode::Realtime);
        // Only the written value changes; the member keeps Baked.
        // IsRealtimeEnvironmentLightingEnabled treats both modes alike while baked lightmaps are
        // off, so the substitution does not alter its answer.
        transfer.Transfer(mode, "m_EnvironmentLightingMode");
    }
    else
    {
        transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    }
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Version 1 had a flag in place of the mode: true becomes Realtime, false becomes Baked.
        // This must follow the read above, whose result it replaces.
        if (transfer.IsVersionAtMost(1))
        {
            bool dynamicEnvironment = true;
            transfer.Transfer(dynamicEnvironment, "m_DynamicEnv");
            m_EnvironmentLightingMode = static_cast<uint32_t>(dynamicEnvironment ? EnvironmentLightingMode::Realtime
                                                                                 : EnvironmentLightingMode::Baked);
        }
    }
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
}
QUARN_INSTANTIATE_TRANSFER(GISettings)

SharedLightmapSettingsData::SharedLightmapSettingsData(MemLabelId label)
    : m_Label(label), m_LightmapTextures(label), m_RealtimeLightmaps(label)
{
}

// Copies the contents but not the reference count or the label: the copy is counted on its own and
// is freed under the label it was given.
SharedLightmapSettingsData::SharedLightmapSettingsData(MemLabelId label, const SharedLightmapSettingsData& other)
    : m_Label(label)
    , m_LightmapsMode(other.m_LightmapsMode)
    , m_LightingMode(other.m_LightingMode)
    , m_HasShadowMasks(other.m_HasShadowMasks)
    , m_LightmapTextures(label)
    , m_RealtimeLightmaps(label)
    , m_GISettings(other.m_GISettings)
{
    m_LightmapTextures.assign(other.m_LightmapTextures.begin(), other.m_LightmapTextures.end());
    m_RealtimeLightmaps.assign(other.m_RealtimeLightmaps.begin(), other.m_RealtimeLightmaps.end());
}

void SharedLightmapSettingsData::Release() const
{
    // Acquire for the last owner (as SharedObject::Release).
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // Release is const so that holders of a const pointer can drop their reference; deleting needs
    // the const removed.
    SharedLightmapSettingsData* self = const_cast<SharedLightmapSettingsData*>(this);
    QUARN_DELETE(self, m_Label);
}

void LightmapSettings::InitializeClass()
{
    CreateLightmapSettingsManager();
}

void LightmapSettings::CleanupClass()
{
    DestroyLightmapSettingsManager();
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_Lightmaps(label), m_LightmapSceneRanges(label)
{
    // The label is passed twice: once for the allocation, and once for the block to store, since
    // Release must free it under the same label.
    m_SharedData = QUARN_NEW_ARGS(SharedLightmapSettingsData, label, label);
}

LightmapSettings::~LightmapSettings()
{
    // Gives up this object's reference only; a block that was acquired elsewhere lives until its
    // last holder releases it.
    if (m_SharedData != nullptr)
        m_SharedData->Release();
}

template <class TransferFunction> void LightmapSettings::ConvertOldVersions(TransferFunction& transfer)
{
    SharedLightmapSettingsData& shared = *m_SharedData;
    // These steps overwrite what the normal reads left, so they run after them. Data up to version
    // 3 always ends up Directional, whatever mode was read.
    if (transfer.IsVersionAtMost(3))
        shared.m_LightmapsMode = static_cast<int32_t>(LightmapsMode::Directional);
    // Version 1 data gets baked lightmaps on and realtime ones off, replacing the values read with
    // the GI settings.
    if (transfer.IsVersionAtMost(1))
    {
        shared.m_GISettings.m_EnableBakedLightmaps = true;
        shared.m_GISettings.m_EnableRealtimeLightmaps = false;
    }
    // Versions 4 to 8 may hold modes above Directional; those are folded down to it, and lower
    // modes are kept.
    if (transfer.IsVersionAtMost(8) && shared.m_LightmapsMode > static_cast<int32_t>(LightmapsMode::Directional))
        shared.m_LightmapsMode = static_cast<int32_t>(LightmapsMode::Directional);
    if (transfer.IsVersionAtMost(9))
    {
        // Up to version 9 the setting was a number, and any positive value means on: 0 gives
        // false, 1 and 2 give true.
        int32_t shadowMaskMode = 0;
        transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
        m_UseShadowmask = shadowMaskMode > 0;
    }
    // The old name differs from the current one only in the capital M.
    if (transfer.IsVersionAtMost(10))
        transfer.Transfer(m_UseShadowmask, "m_UseShadowMask");
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSerializedVersion);
    // The reads below write straight into the shared block, so it must first belong to this object
    // alone, or other holders would see it change.
    if constexpr (TransferFunction::IsReadingAny())
        MakeSharedDataUnique();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.TransferWithTypeString(m_LightProbes, "m_LightProbes", "PPtr<LightProbes>");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    // The fields in this block are modes, numbers and flags without object references, so a
    // remapping pass has nothing to do here.
    if constexpr (!TransferFunction::IsRemapping())
    {
        transfer.Transfer(m_SharedData->m_LightmapsMode, "m_LightmapsMode");
        transfer.Align();
        transfer.Transfer(m_SharedData->m_GISettings, "m_GISettings");
        transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");
    }
    if constexpr (TransferFunction::IsSafeReading())
        ConvertOldVersions(transfer);
    if constexpr (TransferFunction::IsReadingAny())
    {
        // Entries beyond the limit are dropped and the first kMaxLightmaps are kept. Since the
        // array only shrinks here, no uninitialised element appears.
        if (m_Lightmaps.size() > static_cast<size_t>(kMaxLightmaps))
            m_Lightmaps.resize_uninitialized(kMaxLightmaps);
        MakeSharedDataUnique();
    }
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(LightmapSettings)

void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    MakeSharedDataUnique();
    m_SharedData->m_GISettings.Reset();
}

// Transfer fills m_Lightmaps but not the texture IDs in the shared block; they are built here,
// after loading.
void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateLightmapTextureIDs();
}

// The caller owns the added reference and must hand it back through ReleaseSharedData. While it is
// held, the next change made here goes to a fresh copy, so the caller's block stays as it was.
SharedLightmapSettingsData* LightmapSettings::AcquireSharedData()
{
    if (m_SharedData == nullptr)
        m_SharedData = QUARN_NEW_ARGS(SharedLightmapSettingsData, GetMemoryLabel(), GetMemoryLabel());
    m_SharedData->AddRef();
    return m_SharedData;
}

void LightmapSettings::ReleaseSharedData(SharedLightmapSettingsData* data)
{
    if (data != nullptr)
        data->Release();
}

// Copy on write: with two references, this object moves to a new block and the old one stays with
// the other holder. With one reference the block is changed in place. Pointers and references into
// the block are therefore stale after a copy.
void LightmapSettings::MakeSharedDataUnique()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedLightmapSettingsData* copy = QUARN_NEW_ARGS(SharedLightmapSettingsData, GetMemoryLabel(), GetMemoryLabel(),
                                                      *m_SharedData);
    // Released only after copying, because the other holder may have let go in the meantime, in
    // which case this call frees the old block.
    m_SharedData->Release();
    m_SharedData = copy;
}

// Use the returned reference at once: after a later AcquireSharedData and another change, it
// refers to the acquired block and no longer to this object's own.
GISettings& LightmapSettings::GetGISettings()
{
    MakeSharedDataUnique();
    return m_SharedData->m_GISettings;
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    MakeSharedDataUnique();
    m_SharedData->m_LightmapsMode = mode;
}

void LightmapSettings::SetLightmaps(const LightmapData* lightmaps, size_t count)
{
    // Checked before the assignment, so a refused call leaves the current lightmaps in place.
    QUARN_FAIL_RETURN_VOID_IF(count > static_cast<size_t>(kMaxLightmaps),
                              Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                                     static_cast<int>(count), kMaxLightmaps)
                                  .c_str());
    m_Lightmaps.assign(lightmaps, lightmaps + count);
    UpdateLightmapTextureIDs();
}

// Rebuilds the IDs index for index with m_Lightmaps. A missing texture still gets an entry, with
// the fallback ID, so lightmap indices stay valid for the ID array too.
void LightmapSettings::UpdateLightmapTextureIDs()
{
    MakeSharedDataUnique();
    SharedLightmapSettingsData& shared = *m_SharedData;
    shared.m_LightmapTextures.clear();
    shared.m_HasShadowMasks = false;
    for (const LightmapData& lightmap : m_Lightmaps)
    {
        const Texture2D* shadowMask = lightmap.m_ShadowMask;
        shared.m_HasShadowMasks = shared.m_HasShadowMasks || shadowMask != nullptr;
        shared.m_LightmapTextures.push_back(LightmapTextureIDs{GetLightmapTextureID(lightmap.m_Lightmap),
                                                               GetLightmapTextureID(lightmap.m_DirLightmap),
                                                               GetLightmapTextureID(shadowMask)});
    }
}

void LightmapSettings::SetRealtimeLightmaps(const LightmapTextureIDs* entries, size_t count)
{
    MakeSharedDataUnique();
    // Cleared before the assignment, so entries must not point into this same array. A zero count
    // or null entries leaves it empty.
    m_SharedData->m_RealtimeLightmaps.clear();
    if (count > 0 && entries != nullptr)
        m_SharedData->m_RealtimeLightmaps.assign(entries, entries + count);
}

void SetLightmapFallbackTextureID(TextureID id)
{
    LightmapSettingsCpp::s_FallbackTextureID.store(id.m_ID, std::memory_order_relaxed);
}

// The fallback is looked up at the time of the call: IDs already stored in a shared block keep the
// earlier fallback until UpdateLightmapTextureIDs runs again.
TextureID GetLightmapTextureID(const Texture2D* texture)
{
    if (texture == nullptr)
        return TextureID(LightmapSettingsCpp::s_FallbackTextureID.load(std::memory_order_relaxed));
    return texture->GetTextureID();
}

LightmapSettings& GetLightmapSettings()
{
    return *static_cast<LightmapSettings*>(GetManagerFromContext(kLightmapSettingsSlot));
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return static_cast<LightmapSettings*>(GetManagerPtrFromContext(kLightmapSettingsSlot));
}

bool LightmapSettings::AppendLightmaps(int32_t sceneHandle, const LightmapData* lightmaps, size_t count)
{
    // Appending nothing succeeds and records no range for the scene.
    if (count < 1)
        return true;
    const size_t current = m_Lightmaps.size();
    QUARN_FAIL_RETURN_IF(current + count > static_cast<size_t>(kMaxLightmaps), false,
                         Format("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                                static_cast<int>(count), kMaxLightmaps)
                             .c_str());
    m_Lightmaps.insert(m_Lightmaps.end(), lightmaps, lightmaps + count);
    // The range starts at the old array size: with 3 lightmaps present, appending 2 records start
    // 3 and count 2. Ranges thus follow the array's order, which RemoveLightmapsForScene relies
    // on.
    m_LightmapSceneRanges.push_back(
        SceneDataRange{sceneHandle, static_cast<uint32_t>(current), static_cast<uint32_t>(count), 0, 0});
    UpdateLightmapTextureIDs();
    return true;
}

// With ranges A (start 0, count 3), B (3, 2) and C (5, 4), removing B erases lightmaps 3 and 4,
// moves C to start 3 and returns a shift of -2 from index 5.
uint64_t LightmapSettings::RemoveLightmapsForScene(int32_t sceneHandle)
{
    const int32_t found = FindSceneRangeIndex(m_LightmapSceneRanges, sceneHandle);
    if (found < 0)
        return kNoIndexShift;
    // Taken by value, since the entry is erased from the array below while its numbers are still
    // needed.
    const SceneDataRange range = m_LightmapSceneRanges[found];
    // SetLightmaps can shorten the array without touching the ranges, so start and count are
    // clamped to what is there.
    const size_t start = std::min<size_t>(range.primaryStart, m_Lightmaps.size());
    const size_t count = std::min<size_t>(range.primaryCount, m_Lightmaps.size() - start);
    m_Lightmaps.erase(m_Lightmaps.begin() + start, m_Lightmaps.begin() + start + count);
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + found);
    // Tested after the erase: found equals the new size only if the removed range was the last.
    const bool wasLast = static_cast<size_t>(found) == m_LightmapSceneRanges.size();
    for (size_t i = static_cast<size_t>(found); i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].primaryStart -= static_cast<uint32_t>(count);
    UpdateLightmapTextureIDs();
    // No later range moved in these cases, so no renderer index has to change.
    if (wasLast || count == 0)
        return kNoIndexShift;
    // The start is in the numbering from before the removal, which is what the renderers still
    // hold.
    return MakeIndexShift(static_cast<uint32_t>(start + count), -static_cast<int32_t>(count));
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetSceneRangesToScene(sceneHandle);
    if (m_Lightmaps.empty())
        return;
    m_LightmapSceneRanges.clear();
    // One range now covers the whole array, so removing this scene later removes every lightmap.
    m_LightmapSceneRanges.push_back(SceneDataRange{sceneHandle, 0, static_cast<uint32_t>(m_Lightmaps.size()), 0, 0});
}

// Copies probes, lightmaps, scene ranges, scene mapping and realtime lightmaps. The GI settings,
// the lightmaps mode and the shadowmask flag stay this object's own.
void LightmapSettings::CopyLightmapSettings(const LightmapSettings& source)
{
    if (&source == this)
        return;
    m_LightProbes = source.m_LightProbes;
    m_Lightmaps = source.m_Lightmaps;
    m_LightmapSceneRanges = source.m_LightmapSceneRanges;
    m_EnlightenSceneMapping = source.m_EnlightenSceneMapping;
    UpdateLightmapTextureIDs();
    const dynamic_array<LightmapTextureIDs>& realtime = source.GetSharedData().m_RealtimeLightmaps;
    // A separate copy keeps the entries intact while SetRealtimeLightmaps clears its own array.
    dynamic_array<LightmapTextureIDs> copy(kMemTempAlloc);
    copy.assign(realtime.begin(), realtime.end());
    SetRealtimeLightmaps(copy.data(), copy.size());
}

void SetRendererLightmapIndexFunction(RendererLightmapIndexFunction function)
{
    LightmapSettingsCpp::s_RendererLightmapIndex = function;
}

void ShiftRendererLightmapIndices(Object* const* renderers, size_t count, uint64_t bakedShift, uint64_t realtimeShift)
{
    using namespace LightmapSettingsCpp;
    if ((GetIndexShiftDelta(bakedShift) == 0 && GetIndexShiftDelta(realtimeShift) == 0) ||
        s_RendererLightmapIndex == nullptr)
        return;
    for (size_t i = 0; i < count; ++i)
    {
        if (renderers[i] == nullptr)
            continue;
        // Slot 0 is the baked index and slot 1 the realtime one. The function returns a pointer to
        // the renderer's own index, changed in place, or null to skip it.
        if (uint16_t* baked = s_RendererLightmapIndex(*renderers[i], 0))
            ShiftIndex(*baked, bakedShift);
        if (uint16_t* realtime = s_RendererLightmapIndex(*renderers[i], 1))
            ShiftIndex(*realtime, realtimeShift);
    }
}

namespace LightmapSettingsCpp
{
// The light bake type the render pipeline is asked about: realtime.
constexpr int32_t kRealtimeBakeType = 4;

bool PipelineSupportsRealtimeBakes()
{
    bool answer = false;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::QuarnEngine::Rendering::SupportedRenderingFeaturesProxy::IsLightmapBakeTypeSupportedByRef(
        kRealtimeBakeType, &answer, &exception);
    // If the script call throws, the exception is logged and the answer is no, whatever was
    // written to answer.
    if (exception == nullptr)
        return answer;
    ScriptingLogException(exception, 0, nullptr, true);
    return false;
}
} // namespace LightmapSettingsCpp

GISettings& GetWritableGISettings()
{
    return GetLightmapSettings().GetGISettings();
}

bool IsRealtimeGIEnabled(const GISettings& settings)
{
    // The pipeline is asked first, so the script call happens on every query, even when the
    // setting is off.
    return LightmapSettingsCpp::PipelineSupportsRealtimeBakes() && settings.m_EnableRealtimeLightmaps;
}

bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings)
{
    // Without baked lightmaps the environment counts as realtime even in Baked mode. With them on,
    // only Realtime mode does.
    const bool environmentRealtime =
        settings.m_EnvironmentLightingMode == static_cast<uint32_t>(EnvironmentLightingMode::Realtime) ||
        !settings.m_EnableBakedLightmaps;
    return IsRealtimeGIEnabled(settings) && environmentRealtime;
}

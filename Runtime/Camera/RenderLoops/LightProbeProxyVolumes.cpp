/*
 * Keeps a table of light-probe proxy volumes and answers which entry a renderer or a volume uses.
 * The update entry point gathers the support answers, then the manager clears the table, decides
 * the enabled switch and lets each registered volume update itself before its record is appended.
 * Records and entries are parallel arrays, so one index names both, and it is the same index the
 * volume received in its update. The look-ups give -1 while the switch is off. Probe changes reach
 * the volumes through a global callback registered when the manager is made.
 */
#include "Runtime/Camera/RenderLoops/LightProbeProxyVolumes.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/LightProbes/LightProbes.h"

#include <algorithm>
#include <limits>

namespace LightProbeProxyVolumesCpp
{
// OpenGL ES 3 is this platform's only drawing device; it counts as soon as it samples float 3D
// textures (the two other checks), or no renderer here could ever be lit by a volume.
constexpr int32_t kSupportingRenderers[] = {kGfxRendererD3D11,      kGfxRendererOpenGLES3, kGfxRendererPS4,
                                             kGfxRendererXboxOne,    kGfxRendererMetal,     kGfxRendererOpenGLCore,
                                             kGfxRendererD3D12,      kGfxRendererVulkan,    kGfxRendererSwitch,
                                             kGfxRendererXboxOneD3D12};
constexpr int32_t kFormatFloatRGBA = 52; // R32G32B32A32_SFloat
// Compared with the usage after it has been shifted down out of the renderer flags, not with the
// raw flag bits.
constexpr uint32_t kUseProxyVolume = 2;
} // namespace LightProbeProxyVolumesCpp

void InitEmptyProbeVolumeRecord(LightProbeProxyVolumeRecord& record, TextureID emptyTexture3D)
{
    constexpr float kInfinity = std::numeric_limits<float>::infinity();
    record.textures[0] = record.textures[1] = emptyTexture3D;
    record.scale = 1.0f;
    // The box is inverted, so growing it by a first point sets both corners to that point, and no
    // point tests as inside it before then.
    record.boundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    record.boundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
    record.worldToVolume = Matrix4x4f::Identity;
    record.flags[0] = record.flags[1] = true;
}

ProbeVolumeSupport GetCurrentProbeVolumeSupport()
{
    using namespace LightProbeProxyVolumesCpp;
    const GraphicsCaps& caps = GetGraphicsCaps();
    ProbeVolumeSupport support;
    const LightProbes* probes = GetLightProbes();
    // A missing probe set counts as a scene without probes, just as missing graphics settings
    // below count as a tier with proxy volumes off.
    support.sceneHasLightProbes = probes != nullptr && probes->GetProbeCount() > 0;
    support.rendererType = caps.m_RendererType;
    support.has3DTextures = caps.m_RenderTextures.has3DTextures;
    support.hasFormat52 = caps.IsFormatSupported(kFormatFloatRGBA, kFormatUsageSample, kFormatNoFallback);
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    support.tierEnablesProxyVolumes = settings != nullptr && settings->GetActiveTierSettings().enableLPPV;
    return support;
}

void LightProbeProxyVolumeManager::RegisterVolume(LightProbeProxyVolumeSource& volume)
{
    // A volume held twice would be updated twice per frame and would append two records.
    if (std::find(m_Volumes.begin(), m_Volumes.end(), &volume) == m_Volumes.end())
        m_Volumes.push_back(&volume);
}

void LightProbeProxyVolumeManager::UnregisterVolume(LightProbeProxyVolumeSource& volume)
{
    auto found = std::find(m_Volumes.begin(), m_Volumes.end(), &volume);
    // A volume that was not registered is ignored. Records already in the table stay until the
    // next Update rebuilds it.
    if (found != m_Volumes.end())
        m_Volumes.erase(found);
}

void LightProbeProxyVolumeManager::Update(const ProbeVolumeSupport& support)
{
    // A default ProbeVolumeSupport answers false to everything, so the reset both empties the
    // table and turns the switch off. After that the inner condition fails and later calls do
    // nothing.
    if (m_Volumes.empty())
    {
        // A table left from volumes that are gone would give their renderers stale indices and
        // records naming destroyed textures.
        if (!m_Records.empty() || m_Enabled)
            ResetProbeVolumes(ProbeVolumeSupport());
        return;
    }
    // The reset has to come before the loop, because it empties the table and sets the m_Enabled
    // that every volume is told about.
    ResetProbeVolumes(support);
    for (size_t i = 0; i < m_Volumes.size(); ++i)
    {
        LightProbeProxyVolumeSource& volume = *m_Volumes[i];
        // The index handed out is the one AddVolume will give the record, since the table starts
        // empty and each volume appends exactly one. The third registered volume is updated with 2
        // and lands in m_Records[2].
        volume.UpdateVolume(static_cast<int32_t>(i), m_Enabled);
        LightProbeProxyVolumeRecord record;
        // The record starts from the empty values, so whatever the volume does not fill in is
        // still defined.
        InitEmptyProbeVolumeRecord(record);
        volume.FillShaderRecord(record);
        AddVolume(record, volume.GetVolumeInstanceID(), volume.GetGameObjectInstanceID());
    }
}

void LightProbeProxyVolumeManager::ResetProbeVolumes(const ProbeVolumeSupport& support)
{
    using namespace LightProbeProxyVolumesCpp;
    m_Records.clear();
    m_Entries.clear();
    const bool deviceType = std::find(std::begin(kSupportingRenderers), std::end(kSupportingRenderers),
                                      support.rendererType) != std::end(kSupportingRenderers);
    // All five answers must hold. Volumes still append their records while this is false, but the
    // index look-ups then return -1.
    m_Enabled = support.sceneHasLightProbes && deviceType && support.has3DTextures && support.hasFormat52 &&
                support.tierEnablesProxyVolumes;
}

void LightProbeProxyVolumeManager::NotifyLightProbesChanged(bool playing)
{
    // The loop walks m_Volumes itself, so a handler must not register or unregister volumes.
    for (LightProbeProxyVolumeSource* volume : m_Volumes)
        volume->OnLightProbesChanged(playing);
}

int32_t LightProbeProxyVolumeManager::AddVolume(const LightProbeProxyVolumeRecord& record, int32_t volumeInstanceID,
                                                int32_t gameObjectInstanceID)
{
    // Both arrays grow together, which keeps a position found in m_Entries valid as an index into
    // m_Records.
    m_Records.push_back(record);
    m_Entries.push_back(Entry{volumeInstanceID, gameObjectInstanceID});
    return static_cast<int32_t>(m_Records.size()) - 1;
}

void LightProbeProxyVolumeManager::CopyProbeVolumes(dynamic_array<LightProbeProxyVolumeRecord>& snapshot) const
{
    // Only the records are copied, in table order, so an index from the look-ups also fits the
    // snapshot taken of the same table.
    snapshot.assign(m_Records.begin(), m_Records.end());
}

int32_t LightProbeProxyVolumeManager::FindByGameObject(int32_t gameObjectInstanceID) const
{
    // Zero stands for no object. Without this check an absent override could match an entry stored
    // with ID 0.
    if (gameObjectInstanceID == 0)
        return -1;
    // When two volumes share a game object, the one registered first wins.
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].gameObject == gameObjectInstanceID)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t LightProbeProxyVolumeManager::GetRendererProbeVolumeIndex(uint32_t rendererFlags, int32_t gameObjectInstanceID,
                                                                 int32_t overrideGameObjectInstanceID) const
{
    // With the usage field at bits 15 to 17, flags of 0x10000 shift down to 2 and pass the test
    // below.
    const uint32_t usage = (rendererFlags & RendererFlags::kLightProbeUsageMask) >> RendererFlags::kLightProbeUsageShift;
    if (!m_Enabled || usage != LightProbeProxyVolumesCpp::kUseProxyVolume)
        return -1;
    const int32_t own = FindByGameObject(gameObjectInstanceID);
    return own >= 0 ? own : FindByGameObject(overrideGameObjectInstanceID);
}

int32_t LightProbeProxyVolumeManager::GetProbeVolumeIndex(int32_t volumeInstanceID) const
{
    // An object can be destroyed after the table was built while its entry is still there, so the
    // ID is checked for a live object before the search.
    if (!m_Enabled || volumeInstanceID == 0 || InstanceIDToObject(volumeInstanceID) == nullptr)
        return -1;
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].volume == volumeInstanceID)
            return static_cast<int32_t>(i);
    return -1;
}

namespace LightProbeProxyVolumesCpp
{
LightProbeProxyVolumeManager* s_Manager = nullptr;

void OnLightProbesChanged()
{
    if (s_Manager != nullptr)
        s_Manager->NotifyLightProbesChanged(IsPlaying());
}
} // namespace LightProbeProxyVolumesCpp

LightProbeProxyVolumeManager& GetLightProbeProxyVolumeManager()
{
    using namespace LightProbeProxyVolumesCpp;
    if (s_Manager == nullptr)
    {
        // The pointer is stored before the callback is registered, so a notification already finds
        // the manager. This branch runs once, which keeps the callback from being registered
        // twice.
        s_Manager = new LightProbeProxyVolumeManager();
        GetGlobalCallbacks().lightProbesChanged.Register(&OnLightProbesChanged);
    }
    return *s_Manager;
}

LightProbeProxyVolumeManager* GetLightProbeProxyVolumeManagerPtr()
{
    return LightProbeProxyVolumesCpp::s_Manager;
}

void UpdateLightProbeProxyVolumes()
{
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    // The support answers are asked only when some volume needs them.
    if (manager.GetRegisteredVolumeCount() != 0)
        manager.Update(GetCurrentProbeVolumeSupport());
    else
        manager.Update(ProbeVolumeSupport());
}

void CopyLightProbeProxyVolumes(dynamic_array<LightProbeProxyVolumeRecord>& snapshot)
{
    GetLightProbeProxyVolumeManager().CopyProbeVolumes(snapshot);
}

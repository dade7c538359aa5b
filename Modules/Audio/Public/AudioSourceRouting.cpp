// The source's routing: its dry and wet channel groups, their parents (a mixer group's or the manager's
// output), and the chain of filter and spatializer units on them.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGlue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"

namespace AudioSourceRoutingCpp
{
using AudioSourceCpp::kSourceFile;

// The manager as the groups' call texts name it; only called while it has a kit system.
AudioManager& GetAudioManager()
{
    return *::GetAudioManager();
}

AudioKit::ChannelGroup* CreateDryGroup()
{
    AudioKit::ChannelGroup* m_dryGroup = nullptr;
    QUARN_AUDIO_KIT_CHECK(GetAudioManager().GetFMODSystem()->createChannelGroup("ASrcDryGroup", &m_dryGroup), kSourceFile,
                          1210);
    return m_dryGroup;
}

AudioKit::ChannelGroup* CreateWetGroup()
{
    AudioKit::ChannelGroup* m_wetGroup = nullptr;
    QUARN_AUDIO_KIT_CHECK(GetAudioManager().GetFMODSystem()->createChannelGroup("ASrcWetGroup", &m_wetGroup), kSourceFile,
                          1215);
    return m_wetGroup;
}
} // namespace AudioSourceRoutingCpp

void AudioSource::SetupGroups()
{
    using AudioSourceCpp::kSourceFile;
    Unsettle();
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    if (m_dryGroup == nullptr)
    {
        m_dryGroup = AudioSourceRoutingCpp::CreateDryGroup();
        m_EffectChainDirty = true;
    }
    if (m_wetGroup == nullptr)
    {
        m_wetGroup = AudioSourceRoutingCpp::CreateWetGroup();
        m_EffectChainDirty = true;
    }
    if (!m_Spatialize)
    {
        m_SpatializerData = nullptr;
        if (m_SpatializerDSP != nullptr)
        {
            QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->release(), kSourceFile, 1228);
            m_SpatializerDSP = nullptr;
            m_DspCon = nullptr;
            m_EffectChainDirty = true;
        }
    }
    else if (m_SpatializerDSP == nullptr && !manager->GetSpatializerPlugin().empty())
    {
        AudioEffectInternal* effect = manager->FindSpatializerEffect(manager->GetSpatializerPlugin().c_str());
        if (effect == nullptr)
            WarningStringObject("Audio source failed to initialize audio spatializer. An audio spatializer is specified "
                                "in the audio project settings, but the associated plugin was not found or initialized "
                                "properly. Please make sure that the selected spatializer is compatible with the target.",
                                GetInstanceID());
        else
        {
            // The plug-in's 160-byte block is the source's spatializer record (the layouts are the interface's).
            SpatializerListenerData* data = nullptr;
            m_SpatializerDSP = effect->CreateDSP(*manager->GetFMODSystem(), nullptr, nullptr, this, &data);
            m_SpatializerData = reinterpret_cast<SpatializerData*>(data);
            m_EffectChainDirty = true;
            if (m_SpatializerDSP != nullptr)
                ApplyFilters();
            else
                WarningStringObject("Audio source failed to initialize audio spatializer. Please check that the project "
                                    "audio settings and make sure that the selected spatializer is compatible with the "
                                    "target.",
                                    GetInstanceID());
        }
    }
    UpdateOutputRouting();
}

void AudioSource::AttachGroup(AudioKit::ChannelGroup* group, AudioKit::ChannelGroup* newParentGroup, int line)
{
    using AudioSourceCpp::kSourceFile;
    AudioKit::ChannelGroup* parentGroup = nullptr;
    if (group == m_dryGroup)
        QUARN_AUDIO_KIT_CHECK(m_dryGroup->getParentGroup(&parentGroup), kSourceFile, line);
    else
        QUARN_AUDIO_KIT_CHECK(m_wetGroup->getParentGroup(&parentGroup), kSourceFile, line);
    if (parentGroup == newParentGroup || newParentGroup == nullptr)
        return;
    if (group == m_dryGroup)
    {
        if (newParentGroup == m_wetGroup)
            QUARN_AUDIO_KIT_CHECK(m_wetGroup->addGroup(m_dryGroup), kSourceFile, line + 2);
        else
            QUARN_AUDIO_KIT_CHECK(newParentGroup->addGroup(m_dryGroup), kSourceFile, line + 4);
    }
    else
        QUARN_AUDIO_KIT_CHECK(newParentGroup->addGroup(m_wetGroup), kSourceFile, line + 2);
}

void AudioSource::UpdateOutputRouting()
{
    Unsettle();
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || m_dryGroup == nullptr || m_wetGroup == nullptr)
        return;
    AudioKit::ChannelGroup* output = nullptr;
    if (AudioMixerGroup* group = PPtr<AudioMixerGroup>(m_OutputAudioMixerGroup.instanceID).Resolve())
        output = GetMixerGroupChannelGroup(*group);
    // A mixer group's channel group when the group resolves and its mixer runs; else the manager's.
    if (output == nullptr)
        output = m_BypassListenerEffects
                     ? (m_IgnoreListenerVolume ? manager->GetChannelGroup_NoFX_IgnoreVolume() : manager->GetChannelGroup_NoFX_UseVolume())
                     : (m_IgnoreListenerVolume ? manager->GetChannelGroup_FX_IgnoreVolume() : manager->GetChannelGroup_FX_UseVolume());
    AttachGroup(m_dryGroup, m_BypassEffects ? output : m_wetGroup, 1260);
    AttachGroup(m_wetGroup, output, 1270);
    ApplyFilters();
}

void AudioSource::CollectFilterDSPs(dynamic_array<AudioKit::DSP*>& dsps)
{
    if (GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(kMemTempAlloc);
    CollectCustomFilters(GetGameObject(), filters);
    for (AudioCustomFilter* filter : filters)
        if (AudioKit::DSP* dsp = filter->GetOrCreateDSP())
            dsps.push_back(dsp);
}

void AudioSource::ApplyFilters()
{
    using AudioSourceCpp::kSourceFile;
    Unsettle();
    if (m_wetGroup == nullptr || !m_EffectChainDirty)
        return;
    dynamic_array<AudioKit::DSP*> dsps(kMemTempAlloc);
    CollectFilterDSPs(dsps);
    AudioKit::DSP* ownSound = m_CustomFilter != nullptr ? m_CustomFilter->GetDSP() : nullptr;
    for (AudioKit::DSP* dsp : dsps)
    {
        if (dsp == ownSound)
            continue;
        QUARN_AUDIO_KIT_CHECK(dsp->remove(), kSourceFile, 1383);
        QUARN_AUDIO_KIT_CHECK(m_wetGroup->addDSP(dsp, 0), kSourceFile, 1384);
    }
    if (m_SpatializerDSP != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->remove(), kSourceFile, 1390);
        if (!m_BypassEffects && m_SpatializePostEffects)
            QUARN_AUDIO_KIT_CHECK(m_wetGroup->addDSP(m_SpatializerDSP, NULL), kSourceFile, 1393);
        else
            QUARN_AUDIO_KIT_CHECK(m_dryGroup->addDSP(m_SpatializerDSP, NULL), kSourceFile, 1395);
    }
    SetEffectsActive(!m_EffectsInactive);
    m_EffectChainDirty = false;
}

void AudioSource::SetEffectsActive(bool active)
{
    Unsettle();
    if (m_SpatializerDSP != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->setActive(active), AudioSourceCpp::kSourceFile, 1402);
}

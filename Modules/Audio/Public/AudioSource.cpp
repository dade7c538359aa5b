#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioEffectInternal.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/BaseClasses/Serialize/Transfer/AnimationCurveTransfer.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/ReferenceTransfer.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGlue.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QUARN_IMPLEMENT_OBJECT(AudioSource, 82, "", TypeFlags::None)

template <> struct TransferValueTraits<AudioMixerGroupReference> : DefaultTransferTraits<AudioMixerGroupReference>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<AudioMixerGroup>"; }
    template <class TransferFunction> static void Transfer(AudioMixerGroupReference& value, TransferFunction& transfer)
    {
        transfer.TransferReference(value.instanceID, false);
    }
};

namespace AudioSourceCpp
{
constexpr const char* kSourceFile = "./Modules/Audio/Public/AudioSource";

AudioManager* EnabledManager()
{
    AudioManager* manager = ::GetAudioManager();
    return manager != nullptr && !manager->GetDisableAudio() ? manager : nullptr;
}

constexpr float kMaxReverbZoneMix = 1.1f;
constexpr float kMaxPitch = 3.0f;
// The least span between the distances a stored source is given.
constexpr float kMinDistanceGap = 0.000001f;

// The Reset column: what Reset gives, and what a stored setting that is not a finite number becomes
// (a clamp passes NaN through).
constexpr float kResetVolume = 1.0f;
constexpr float kResetPitch = 1.0f;
constexpr int32_t kResetPriority = 128;
constexpr float kResetDopplerLevel = 1.0f;
constexpr float kResetMinDistance = 1.0f;
constexpr float kResetMaxDistance = 500.0f;
constexpr float kResetSpatialBlend = 0.0f;
constexpr float kResetSpread = 0.0f;
constexpr float kResetReverbZoneMix = 1.0f;

float FiniteOr(float value, float resetValue)
{
    return std::isfinite(value) ? value : resetValue;
}

// A key the source makes: flat tangents, default weights.
AnimationCurve::Key FlatKey(float time, float value)
{
    return AnimationCurve::Key(time, value);
}

void SetSingleKey(AnimationCurve& curve, float value)
{
    curve.m_Curve.clear();
    curve.AddKey(FlatKey(0.0f, value));
}

// The value of a curve's only key; curves of other sizes are left alone.
void SetSingleKeyValue(AnimationCurve& curve, float value)
{
    if (curve.GetKeyCount() != 1)
        return;
    curve.m_Curve[0].value = value;
    curve.InvalidateCaches();
}

void ClampSingleKey(AnimationCurve& curve, float maxValue)
{
    if (curve.GetKeyCount() == 1)
        SetSingleKeyValue(curve, std::clamp(curve.m_Curve[0].value, 0.0f, maxValue));
}

bool HasOneNonFiniteKey(const AnimationCurve& curve)
{
    return curve.GetKeyCount() == 1 && !std::isfinite(curve.m_Curve[0].value);
}

// The rolloff curve's Reset keys: full volume at the source, silence at the maximum distance.
void GiveResetRolloffKeys(AnimationCurve& curve)
{
    curve.RemoveKeys(0, curve.GetKeyCount());
    curve.AddKey(FlatKey(0.0f, 1.0f));
    curve.AddKey(FlatKey(1.0f, 0.0f));
}

// An empty curve gets its one Reset key, a single key that is not a finite number the Reset value;
// a curve of one key then has its value clamped.
void GiveDefaultKey(AnimationCurve& curve, float resetValue, float maxValue)
{
    if (curve.GetKeyCount() == 0)
        curve.AddKey(FlatKey(0.0f, resetValue));
    else if (HasOneNonFiniteKey(curve))
        SetSingleKeyValue(curve, resetValue);
    ClampSingleKey(curve, maxValue);
}

float FirstKeyValue(const AnimationCurve& curve)
{
    return curve.GetKeyCount() > 0 ? curve.m_Curve[0].value : 0.0f;
}

// A curve of exactly one key holds its value at any distance; other curves are evaluated.
float EvaluateAtDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    if (maxDistance > 0 && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return FirstKeyValue(curve);
}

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

AudioKit::Vector Kit(const Vector3f& v)
{
    return AudioKit::Vector{v.x, v.y, v.z};
}

// A channel call reported under the text the kit's users know it by; true when it succeeded.
bool KitCall(AudioKit::Result result, const char* text, const char* file, int line)
{
    return ReportKitCallResult(result, text, file, line) == AudioKit::kResultOk;
}

constexpr int32_t kSilentRoomLevel = -10000; // millibels
constexpr float kSpeedOfSound = 340.0f;      // metres a second
constexpr float kMinDopplerPitch = 0.000001f;
constexpr float kMinRolloffDistance = 0.000001f;

// The reverb send of a zone mix in millibels: above 1 a boost of up to 1000, below it the level in
// decibels times 100, silence at 0 or below.
int32_t ReverbRoomLevel(float mix)
{
    if (mix <= 0)
        return kSilentRoomLevel;
    const float m = std::min(mix, kMaxReverbZoneMix);
    // A full send, the default curve's value, is level 0 (what the logarithm gives) without its call.
    if (m == 1.0f)
        return 0;
    if (m > 1.0f)
        return static_cast<int32_t>((m - 1.0f) * 10000.0f);
    return static_cast<int32_t>(std::log10(m) * 2000.0f);
}

// The kit's active speaker mode as a channel count; stereo without a kit system.
int32_t OutputChannelCount(AudioManager* manager)
{
    AudioKit::System* system = manager != nullptr ? manager->GetFMODSystem() : nullptr;
    int32_t mode = 0;
    if (system == nullptr || system->getSpeakerMode(&mode) != AudioKit::kResultOk)
        return 2;
    constexpr int32_t kChannelsBySpeakerMode[] = {1, 2, 4, 5, 6, 8};
    return mode >= 1 && mode <= 6 ? kChannelsBySpeakerMode[mode - 1] : 2;
}

void OnDidAddComponent(Object* receiver, int32_t, MessageData*)
{
    auto* source = static_cast<AudioSource*>(receiver);
    source->MarkEffectChainDirty();
    source->ApplyFilters();
}

void OnDidRemoveComponent(Object* receiver, int32_t, MessageData* data)
{
    // The removed component is off the game object already; its unit leaves the chain with it.
    if (AudioCustomFilter* filter = GetCustomFilterOf(data->GetData<Object*>(), false))
        if (AudioKit::DSP* dsp = filter->GetDSP())
            QUARN_AUDIO_KIT_CHECK(dsp->remove(), kSourceFile, 1378);
    auto* source = static_cast<AudioSource*>(receiver);
    source->MarkEffectChainDirty();
    source->ApplyFilters();
}
} // namespace AudioSourceCpp

void AudioSource::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &AudioSourceCpp::OnDidAddComponent,
                                    Component::GetTypeStatic());
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidRemoveComponent, &AudioSourceCpp::OnDidRemoveComponent,
                                    Component::GetTypeStatic());
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_AdoptedChannels(kMemAudio), m_ScratchChannels(kMemAudio)
{
    m_PanLevelCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 1.0f));
}

template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (!transfer.IsCurrentVersion())
            m_LoadedFromOlderVersion = true;
        if (transfer.IsVersion(1))
        {
            TransferVersion1(transfer);
            m_EffectChainDirty = true;
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    if constexpr (TransferFunction::IsRemapping())
    {
        m_EffectChainDirty = true;
        return;
    }
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Align();
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(m_Loop, "Loop");
    transfer.Transfer(m_Mute, "Mute");
    transfer.Transfer(m_Spatialize, "Spatialize");
    transfer.Transfer(m_SpatializePostEffects, "SpatializePostEffects");
    transfer.Align();
    transfer.Transfer(m_Priority, "Priority");
    transfer.Transfer(m_DopplerLevel, "DopplerLevel");
    transfer.Transfer(m_MinDistance, "MinDistance");
    transfer.Transfer(m_MaxDistance, "MaxDistance");
    transfer.Transfer(m_Pan2D, "Pan2D");
    transfer.Transfer(m_RolloffMode, "rolloffMode");
    transfer.Transfer(m_BypassEffects, "BypassEffects");
    transfer.Transfer(m_BypassListenerEffects, "BypassListenerEffects");
    transfer.Transfer(m_BypassReverbZones, "BypassReverbZones");
    transfer.Align();
    transfer.Transfer(m_RolloffCustomCurve, "rolloffCustomCurve");
    transfer.Transfer(m_PanLevelCustomCurve, "panLevelCustomCurve");
    transfer.Transfer(m_SpreadCustomCurve, "spreadCustomCurve");
    transfer.Transfer(m_ReverbZoneMixCustomCurve, "reverbZoneMixCustomCurve");
    if constexpr (TransferFunction::IsSafeReading())
    {
        if (transfer.IsVersion(2))
            RescaleVersion2Curves();
    }
    m_EffectChainDirty = true;
}

QUARN_IMPLEMENT_TRANSFER_ENTRIES(AudioSource)

void AudioSource::TransferVersion1(SafeBinaryRead& transfer)
{
    // Version 1 limited a plain 1 / distance attenuation by these; the rolloff curve takes them over.
    float minVolume = 0.0f;
    float maxVolume = 1.0f;
    float rolloffFactor = 1.0f;
    transfer.Transfer(m_AudioClip, "m_audioClip");
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    transfer.Transfer(m_Volume, "m_Volume");
    transfer.Transfer(m_Pitch, "m_Pitch");
    transfer.Transfer(minVolume, "m_MinVolume");
    transfer.Transfer(maxVolume, "m_MaxVolume");
    transfer.Transfer(rolloffFactor, "m_RolloffFactor");
    transfer.Transfer(m_Loop, "Loop");
    ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
    m_RolloffMode = static_cast<int32_t>(AudioRolloffMode::Custom);
}

void AudioSource::RescaleVersion2Curves()
{
    // A distance of zero or beyond any range leaves the times as they are rather than infinite.
    if (!(m_MaxDistance > 0.0f) || !std::isfinite(m_MaxDistance))
        return;
    const float factor = 1.0f / m_MaxDistance;
    m_RolloffCustomCurve.StretchTime(factor);
    m_PanLevelCustomCurve.StretchTime(factor);
    m_SpreadCustomCurve.StretchTime(factor);
}

void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    const auto attenuated = [&](float distance) {
        const float scaled = (distance - 1.0f) * rolloffFactor + 1.0f;
        const float value = volume * (scaled > 0.0f ? 1.0f / scaled : 1.0f);
        return std::max(std::min(value, maxVolume), minVolume);
    };
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    m_RolloffCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, attenuated(0.0f)));
    // Distances double from a tenth, so the near field, where the attenuation bends most, gets most keys.
    for (float distance = 0.1f; distance < m_MaxDistance; distance *= 2.0f)
    {
        const float step = distance / 10.0f;
        AnimationCurve::Key key(distance, attenuated(distance));
        key.inSlope = (key.value - attenuated(distance - step)) / step;
        key.outSlope = (attenuated(distance + step) - key.value) / step;
        m_RolloffCustomCurve.AddKey(key);
    }
    m_RolloffCustomCurve.AddKey(AudioSourceCpp::FlatKey(m_MaxDistance, attenuated(m_MaxDistance)));
}

void AudioSource::Reset()
{
    using namespace AudioSourceCpp;
    Super::Reset();
    m_PlayOnAwake = true;
    m_Volume = kResetVolume;
    m_Pitch = kResetPitch;
    m_Loop = false;
    m_Mute = false;
    m_Spatialize = false;
    m_SpatializePostEffects = false;
    m_Priority = kResetPriority;
    m_DopplerLevel = kResetDopplerLevel;
    m_MinDistance = kResetMinDistance;
    m_MaxDistance = kResetMaxDistance;
    m_Pan2D = 0.0f;
    m_RolloffMode = static_cast<int32_t>(AudioRolloffMode::Logarithmic);
    m_BypassEffects = false;
    m_BypassListenerEffects = false;
    m_BypassReverbZones = false;
    GiveResetRolloffKeys(m_RolloffCustomCurve);
    SetSingleKey(m_PanLevelCustomCurve, kResetSpatialBlend);
    SetSingleKey(m_SpreadCustomCurve, kResetSpread);
    SetSingleKey(m_ReverbZoneMixCustomCurve, kResetReverbZoneMix);
    // The listener-volume choice is a routing the running game made and stays; the pause choice goes.
    m_IgnoreListenerPause = false;
    m_Cache = ParameterCache();
}

void AudioSource::CheckConsistency()
{
    using namespace AudioSourceCpp;
    Super::CheckConsistency();
    m_Volume = std::clamp(FiniteOr(m_Volume, kResetVolume), 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, kMaxPriority);
    m_Pitch = std::clamp(FiniteOr(m_Pitch, kResetPitch), -kMaxPitch, kMaxPitch);
    m_DopplerLevel = std::clamp(FiniteOr(m_DopplerLevel, kResetDopplerLevel), 0.0f, kMaxDopplerLevel);
    m_MinDistance = FiniteOr(m_MinDistance, kResetMinDistance);
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    m_MaxDistance = FiniteOr(m_MaxDistance, kResetMaxDistance);
    if (m_MaxDistance < m_MinDistance + kMinDistanceGap)
        m_MaxDistance = m_MinDistance + kMinDistanceGap;

    if (m_RolloffCustomCurve.GetKeyCount() == 0 || HasOneNonFiniteKey(m_RolloffCustomCurve))
        GiveResetRolloffKeys(m_RolloffCustomCurve);
    ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    GiveDefaultKey(m_PanLevelCustomCurve, kResetSpatialBlend, 1.0f);
    GiveDefaultKey(m_SpreadCustomCurve, kResetSpread, 1.0f);
    GiveDefaultKey(m_ReverbZoneMixCustomCurve, kResetReverbZoneMix, kMaxReverbZoneMix);

    // Old data that was never marked three-dimensional played flat and without the zone send.
    const AudioClip* clip = m_LoadedFromOlderVersion ? GetClip() : nullptr;
    if (clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
    {
        SetSingleKeyValue(m_PanLevelCustomCurve, 0.0f);
        SetSingleKeyValue(m_ReverbZoneMixCustomCurve, 0.0f);
    }
}

AudioSource::~AudioSource()
{
    QUARN_DELETE(m_AmbisonicData, kMemAudio);
    m_ScheduledNode.RemoveFromList();
    m_SourceNode.RemoveFromList();
    while (ListNode<OneShot>* node = m_OneShots.Front())
    {
        OneShot* oneShot = node->GetData();
        node->RemoveFromList();
        QUARN_DELETE(oneShot, kMemAudio);
    }
}

void AudioSource::PreDestroyCleanup()
{
    StopAdoptedChannels();
    ReleaseIfIdle(false);
    Super::PreDestroyCleanup();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
    {
        // A loaded, created or activated source measures its first velocity from where it is.
        constexpr int32_t kSeedPositionBits = 0x1 | 0x4 | 0x8;
        if (transform != nullptr && (static_cast<int32_t>(mode) & kSeedPositionBits) != 0)
            m_Cache.position = transform->GetPosition();
        ApplySettings();
    }
    else if (AudioManager* manager = GetAudioManager(); transform != nullptr && manager != nullptr &&
                                                        GetActiveListener(*manager) != nullptr)
        UpdateParameterCache();
    Super::AwakeFromLoad(mode);
    m_EffectChainDirty = true;
}

void AudioSource::ReleaseResources()
{
    using AudioSourceCpp::kSourceFile;
    Stop(true);
    // The game object's script filters give up their units; the next chain rebuild makes them again.
    if (GameObject* gameObject = GetGameObjectPtr())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioCustomFilter* filter = GetCustomFilterOf(gameObject->GetComponentPtrAtIndex(i), false))
                filter->Cleanup();
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->release(), kSourceFile, 1306);
        m_SpatializerDSP = nullptr;
        m_DspCon = nullptr;
    }
    QUARN_DELETE(m_AmbisonicData, kMemAudio);
    m_AmbisonicData = nullptr;
    if (m_dryGroup != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_dryGroup->release(), kSourceFile, 1312);
        m_dryGroup = nullptr;
    }
    if (m_wetGroup != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_wetGroup->release(), kSourceFile, 1317);
        m_wetGroup = nullptr;
    }
    m_ScratchChannels.clear_dealloc();
    MuteAdoptedChannels();
    m_EffectChainDirty = true;
}

void AudioSource::ReleaseIfIdle(bool keepAdopted)
{
    if (!m_Channel.IsNull() || !m_OneShots.IsEmpty() || !m_ScratchChannels.empty() ||
        (!m_AdoptedChannels.empty() && !keepAdopted))
        return;
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && manager->GetVirtualizeEffects())
        m_EffectsInactive = true;
    LeaveManagerLists();
}

// ---- groups and routing ----

void AudioSource::SetupGroups()
{
    using AudioSourceCpp::kSourceFile;
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || manager->GetFMODSystem() == nullptr)
        return;
    if (m_dryGroup == nullptr)
    {
        m_dryGroup = AudioSourceCpp::CreateDryGroup();
        m_EffectChainDirty = true;
    }
    if (m_wetGroup == nullptr)
    {
        m_wetGroup = AudioSourceCpp::CreateWetGroup();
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
    if (m_SpatializerDSP != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->setActive(active), AudioSourceCpp::kSourceFile, 1402);
}

// ---- settings ----

void AudioSource::ApplySettings()
{
    UpdateOutputRouting();
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, kMaxDopplerLevel);
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, kMaxPriority);
    m_MinDistance = m_MinDistance < 0 ? 0.0f : std::min(m_MinDistance, m_MaxDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    UpdateParameterCache();
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip.Resolve();
}

void AudioSource::SetClip(AudioClip* clip)
{
    const int32_t id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    Stop(false);
    m_AudioClip = PPtr<AudioClip>(id);
}

void AudioSource::SetOutputAudioMixerGroup(int32_t groupInstanceID)
{
    if (groupInstanceID == m_OutputAudioMixerGroup.instanceID)
        return;
    m_OutputAudioMixerGroup.instanceID = groupInstanceID;
    m_EffectChainDirty = true;
    UpdateOutputRouting();
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    if (!m_Channel.IsNull())
        m_Channel->SetLoop(loop);
    for (ListNode<OneShot>* node = m_OneShots.Front(); node != nullptr; node = m_OneShots.Next(*node))
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            channel->SetLoop(false);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, kMaxPriority);
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    if (ignore == m_IgnoreListenerPause)
        return;
    m_IgnoreListenerPause = ignore;
    ApplyPauseState();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    UpdateOutputRouting();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    if (bypass != m_BypassEffects)
    {
        m_BypassEffects = bypass;
        m_EffectChainDirty = true;
    }
    UpdateOutputRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    if (bypass != m_BypassListenerEffects)
    {
        m_BypassListenerEffects = bypass;
        m_EffectChainDirty = true;
    }
    UpdateOutputRouting();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    m_BypassReverbZones = bypass;
    UpdateOutputRouting();
}

void AudioSource::SetPanStereo(float pan)
{
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
}

float AudioSource::GetSpatialBlend() const
{
    return AudioSourceCpp::FirstKeyValue(m_PanLevelCustomCurve);
}

void AudioSource::SetSpatialBlend(float blend)
{
    AudioSourceCpp::SetSingleKey(m_PanLevelCustomCurve, std::clamp(blend, 0.0f, 1.0f));
}

float AudioSource::GetSpread() const
{
    return AudioSourceCpp::FirstKeyValue(m_SpreadCustomCurve) * 360.0f;
}

void AudioSource::SetSpread(float degrees)
{
    const float clamped = degrees < 0 ? 0.0f : std::min(degrees, 360.0f);
    AudioSourceCpp::SetSingleKey(m_SpreadCustomCurve, clamped / 360.0f);
}

float AudioSource::GetReverbZoneMix() const
{
    return AudioSourceCpp::FirstKeyValue(m_ReverbZoneMixCustomCurve);
}

void AudioSource::SetReverbZoneMix(float mix)
{
    AudioSourceCpp::SetSingleKey(m_ReverbZoneMixCustomCurve, std::clamp(mix, 0.0f, AudioSourceCpp::kMaxReverbZoneMix));
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, kMaxDopplerLevel);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = distance < 0 ? 0.0f : std::min(distance, m_MaxDistance);
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
}

void AudioSource::SetSpatialize(bool spatialize)
{
    if (spatialize != m_Spatialize)
        m_EffectChainDirty = true;
    m_Spatialize = spatialize;
    if ((m_SpatializerDSP != nullptr) != spatialize && m_dryGroup != nullptr)
    {
        m_EffectChainDirty = true;
        SetupGroups();
    }
}

void AudioSource::SetSpatializePostEffects(bool post)
{
    if (post != m_SpatializePostEffects)
        m_EffectChainDirty = true;
    m_SpatializePostEffects = post;
    if (m_SpatializerDSP != nullptr)
        ApplyFilters();
}

// ---- pitch and position ----

void AudioSource::SetPitch(float pitch)
{
    QUARN_WARN_RETURN_VOID_IF(std::isinf(pitch), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
    QUARN_WARN_RETURN_VOID_IF(std::isnan(pitch), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
    const AudioClip* clip = GetClip();
    const bool refusesNegative = clip != nullptr && clip->GetCompressionFormat() != 0 &&
                                 clip->GetLoadType() != SampleClip::kDecompressOnLoad;
    QUARN_WARN_RETURN_VOID_IF(pitch < 0 && refusesNegative,
                              "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                              "supported for AudioClips which are stored in an uncompressed format or will be "
                              "decompressed at load time.",
                              GetInstanceID());
    m_Pitch = pitch;
    ForEachOwnChannel([pitch](SoundChannelInstance& channel) {
        channel.m_Pitch = pitch;
        channel.UpdatePitch();
    });
}

float AudioSource::GetTime() const
{
    AudioClip* clip = GetClip();
    if (clip == nullptr || clip->GetFrequency() == 0 || m_Channel.IsNull())
        return 0.0f;
    uint32_t position = m_StartSample;
    if (m_Channel->GetPositionPCM(&position) != AudioKit::kResultOk)
        position = m_StartSample;
    return static_cast<float>(position) / static_cast<float>(clip->GetFrequency());
}

void AudioSource::SetTime(float seconds)
{
    AudioClip* clip = GetClip();
    if (clip == nullptr)
    {
        m_StartSample = 0;
        return;
    }
    m_StartSample = static_cast<uint32_t>(static_cast<float>(clip->GetFrequency()) * seconds);
    if (!m_Channel.IsNull())
        m_Channel->SetPositionPCM(m_StartSample);
}

// ---- transport ----

void AudioSource::Play(double t)
{
    AudioManager* manager = AudioSourceCpp::EnabledManager();
    if (manager == nullptr)
        return;
    QUARN_WARN_RETURN_VOID_IF(!IsAddedToManager(), "Can not play a disabled audio source", GetInstanceID());
    AudioClip* clip = GetClip();
    if (clip != nullptr && clip->GetAmbisonic() && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                            "Spatialization, distance attenuation, and SetSpatializerFloat script calls may not work "
                            "as expected.",
                            GetInstanceID());
    SetupGroups();

    if (SoundChannelInstance* channel = m_Channel.Get())
    {
        channel->setChannelGroup(m_dryGroup);
        if (channel->m_Paused)
        {
            // A paused channel resumes where it is.
            ApplySettings();
            ApplyCachedParameters(*channel);
            UpdateSpatializerData();
            UpdateAmbisonicData();
            m_UserPaused = false;
            ApplyPauseState();
            return;
        }
        Stop(false);
    }

    if (clip == nullptr)
    {
        PlayCustomFilter(*manager, t);
        return;
    }
    m_Channel = clip->CreateChannel(true);
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return;
    clip->IncrementPlayCount();
    channel->setChannelGroup(m_dryGroup);
    if (clip->GetAmbisonic())
        SetupAmbisonicDecoder(*channel);
    ApplySettings();
    const bool isVirtual = ApplyCachedParameters(*channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    if ((!isVirtual || !manager->GetVirtualizeEffects()) && m_EffectsInactive)
    {
        m_EffectsInactive = false;
        SetEffectsActive(true);
    }
    m_UserPaused = false;
    if (m_StartSample != 0)
        channel->SetPositionPCM(m_StartSample);
    m_PendingTime = t;
    manager->Register(AudioMemberKind::ScheduledSource, m_ScheduledNode, true);
    if (AudioMixerGroup* group = PPtr<AudioMixerGroup>(m_OutputAudioMixerGroup.instanceID).Resolve())
        if (AudioMixer* mixer = group->m_AudioMixer.Resolve())
            WakeMixerChain(*mixer);
}

void AudioSource::PlayCustomFilter(AudioManager& manager, double t)
{
    using AudioSourceCpp::kSourceFile;
    if (GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(kMemTempAlloc);
    CollectCustomFilters(GetGameObject(), filters);
    AudioCustomFilter* filter = nullptr;
    for (AudioCustomFilter* candidate : filters)
        if (candidate->GetOrCreateDSP() != nullptr)
        {
            filter = candidate;
            break;
        }
    if (filter == nullptr)
        return;
    AudioKit::DSP* dsp = filter->GetDSP();
    // The unit leaves any chain it is in: it is the sound now, not an effect.
    QUARN_AUDIO_KIT_CHECK(dsp->remove(), kSourceFile, 1465);
    AudioKit::Channel* channel = nullptr;
    if (QUARN_AUDIO_KIT_CHECK(manager.GetFMODSystem()->playDSP(AudioKit::kChannelFree, dsp, true, &channel), kSourceFile,
                              1470) != AudioKit::kResultOk ||
        channel == nullptr)
        return;
    m_Channel = SoundChannel::Create(SoundHandle(), true);
    SoundChannelInstance* instance = m_Channel.Get();
    instance->SetFMODChannel(channel);
    instance->setChannelGroup(m_dryGroup);
    SetCustomFilterLink(filter);
    ApplySettings();
    const bool isVirtual = ApplyCachedParameters(*instance);
    if ((!isVirtual || !manager.GetVirtualizeEffects()) && m_EffectsInactive)
    {
        m_EffectsInactive = false;
        SetEffectsActive(true);
    }
    m_UserPaused = false;
    m_PendingTime = t;
    manager.Register(AudioMemberKind::ScheduledSource, m_ScheduledNode, true);
}

void AudioSource::SetCustomFilterLink(AudioCustomFilter* filter)
{
    if (filter == m_CustomFilter)
        return;
    if (m_CustomFilter != nullptr)
        m_CustomFilter->SetPlayingSource(nullptr);
    m_CustomFilter = filter;
    if (filter != nullptr)
        filter->SetPlayingSource(this);
    m_EffectChainDirty = true;
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = AudioSourceCpp::EnabledManager();
    if (manager == nullptr)
        return;
    QUARN_WARN_RETURN_VOID_IF(!IsAddedToManager(), "Can not play a disabled audio source", GetInstanceID());
    if (clip.GetAmbisonic() && m_Spatialize)
        WarningStringObject("Playing an ambisonic audio clip on a spatialized audio source is not expected. "
                            "Spatialization, distance attenuation, and SetSpatializerFloat script calls will not work "
                            "as expected.",
                            GetInstanceID());
    SetupGroups();
    SoundChannel channel = clip.CreateChannel(true);
    SoundChannelInstance* instance = channel.Get();
    if (instance == nullptr)
        return;
    clip.IncrementPlayCount();
    OneShot* oneShot = QUARN_NEW(OneShot, kMemAudio);
    oneShot->channel = channel;
    instance->m_ChannelFlags |= SoundChannelInstance::kChannelFlagApplyOneShotVolume;
    instance->m_OneShotVolume = volumeScale;
    instance->UpdateVolume();
    instance->SetLoop(false);
    if (clip.GetAmbisonic())
        SetupAmbisonicDecoder(*instance);
    instance->setChannelGroup(m_dryGroup);
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
    {
        const AudioKit::Vector position = AudioSourceCpp::Kit(transform->GetPosition());
        instance->set3DAttributes(&position, nullptr);
    }
    m_OneShots.PushFront(oneShot->node);
    ApplySettings();
    const bool isVirtual = ApplyCachedParameters(*instance);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    if ((!isVirtual || !manager->GetVirtualizeEffects()) && m_EffectsInactive)
    {
        m_EffectsInactive = false;
        SetEffectsActive(true);
    }
    if (!m_SourceNode.IsInList())
        manager->Register(AudioMemberKind::Source, m_SourceNode);
    m_UserPaused = false;
    ApplyPauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    m_DeferredPlayOnAwake = false;
    m_HasScheduledStartTime = false;
    if (SoundChannelInstance* channel = m_Channel.Get())
        channel->Stop();
    m_Channel = SoundChannel();
    SetCustomFilterLink(nullptr);
    if (stopOneShots)
    {
        while (ListNode<OneShot>* node = m_OneShots.Front())
        {
            OneShot* oneShot = node->GetData();
            node->RemoveFromList();
            if (SoundChannelInstance* channel = oneShot->channel.Get())
                channel->Stop();
            QUARN_DELETE(oneShot, kMemAudio);
        }
    }
    ReleaseIfIdle(false);
}

void AudioSource::Pause()
{
    m_UserPaused = true;
    ApplyPauseState();
}

void AudioSource::ApplyPauseState()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return;
    const uint64_t now = manager->GetDSPClock();
    // A flag rather than a zero clock marks the pause: a pause can begin at tick 0.
    const auto recordPauseStart = [&] {
        if (!m_PauseStarted)
        {
            m_PauseStartClock = now;
            m_PauseStarted = true;
        }
    };
    bool paused = true;
    if (manager->GetApplicationPause())
        recordPauseStart();
    else
    {
        const bool listenerPause = manager->GetListenerPause() && !m_IgnoreListenerPause;
        paused = listenerPause || m_UserPaused;
        if (listenerPause)
            recordPauseStart();
        else if (m_PauseStarted)
        {
            if (m_HasScheduledStartTime)
                ShiftScheduledStart(now - m_PauseStartClock, now);
            m_PauseStartClock = 0;
            m_PauseStarted = false;
        }
    }
    // Adopted channels are not paused by the source.
    ForEachOwnChannel([paused](SoundChannelInstance& channel) {
        channel.m_Paused = paused;
        channel.UpdatePauseState();
    });
}

bool AudioSource::IsPlaying() const
{
    if ((m_ScheduledNode.IsInList() && !m_UserPaused) || (!m_OneShots.IsEmpty() && !m_UserPaused) ||
        !m_AdoptedChannels.empty())
        return true;
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return m_DeferredPlayOnAwake;
    if (channel->m_Paused)
        return false;
    bool playing = false;
    if (channel->isPlaying(&playing) != AudioKit::kResultOk || !playing)
        return channel->m_PendingListNode.IsInList();
    return true;
}

void AudioSource::SetScheduledStartTime(double time)
{
    SoundChannelInstance* channel = m_Channel.Get();
    AudioManager* manager = GetAudioManager();
    if (channel == nullptr || manager == nullptr)
        return;
    m_HasScheduledStartTime = true;
    const uint64_t start = manager->GetPausedTicks() +
                           static_cast<uint64_t>(static_cast<double>(manager->GetOutputSampleRate()) * time);
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
}

void AudioSource::ShiftScheduledStart(uint64_t delta, uint64_t now)
{
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr || !m_HasScheduledStartTime)
        return;
    uint32_t hi = 0, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    const uint64_t start = ((static_cast<uint64_t>(hi) << 32) | lo) + delta;
    if (start > now)
        channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
}

// ---- adopted channels ----

void AudioSource::AdoptChannel(const SoundChannel& channel)
{
    AudioManager* manager = AudioSourceCpp::EnabledManager();
    SoundChannelInstance* instance = channel.Get();
    if (manager == nullptr || instance == nullptr)
        return;
    SetupGroups();
    instance->setChannelGroup(m_dryGroup);
    ApplySettings();
    const bool isVirtual = ApplyCachedParameters(*instance);
    if ((!isVirtual || !manager->GetVirtualizeEffects()) && m_EffectsInactive)
    {
        m_EffectsInactive = false;
        SetEffectsActive(true);
    }
    if (!m_SourceNode.IsInList())
        manager->Register(AudioMemberKind::Source, m_SourceNode);
    m_AdoptedChannels.push_back(channel);
}

void AudioSource::MuteAdoptedChannels()
{
    auto dead = std::remove_if(m_AdoptedChannels.begin(), m_AdoptedChannels.end(),
                               [](const SoundChannel& channel) { return channel.IsNull(); });
    m_AdoptedChannels.erase(dead, m_AdoptedChannels.end());
    for (SoundChannel& channel : m_AdoptedChannels)
        channel->setMute(true);
    ReleaseIfIdle(true);
}

void AudioSource::ReattachAdoptedChannels()
{
    if (m_AdoptedChannels.empty())
        return;
    SetupGroups();
    auto dead = std::remove_if(m_AdoptedChannels.begin(), m_AdoptedChannels.end(),
                               [](const SoundChannel& channel) { return channel.IsNull(); });
    m_AdoptedChannels.erase(dead, m_AdoptedChannels.end());
    for (SoundChannel& channel : m_AdoptedChannels)
    {
        channel->setChannelGroup(m_dryGroup);
        ApplyCachedParameters(*channel.Get());
        channel->setMute(m_Mute);
    }
    ApplySettings();
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && !m_SourceNode.IsInList())
        manager->Register(AudioMemberKind::Source, m_SourceNode);
}

void AudioSource::StopAdoptedChannels()
{
    for (SoundChannel& channel : m_AdoptedChannels)
        if (SoundChannelInstance* instance = channel.Get())
            instance->Stop();
    m_AdoptedChannels.clear_dealloc();
    ReleaseIfIdle(false);
}

// ---- the per-frame update ----

int32_t AudioSource::ResolveVelocityUpdateMode()
{
    if (m_VelocityUpdateMode == static_cast<int32_t>(AudioVelocityUpdateMode::Auto))
    {
        AudioManager* manager = GetAudioManager();
        m_VelocityUpdateMode = manager != nullptr && GetGameObjectPtr() != nullptr
                                   ? manager->GetAutomaticVelocityUpdateMode(GetGameObject())
                                   : AudioManager::kDynamicVelocityUpdate;
    }
    return m_VelocityUpdateMode;
}

void AudioSource::Update()
{
    if (m_DeferredPlayOnAwake)
    {
        m_DeferredPlayOnAwake = false;
        UpdateParameterCache();
        Play(0.0);
    }
    if (!IsPlaying() && m_ScratchChannels.empty())
    {
        ReleaseIfIdle(false);
        return;
    }
    if (ResolveVelocityUpdateMode() == AudioManager::kDynamicVelocityUpdate)
        UpdateChannelParameters();
}

void AudioSource::FixedUpdate()
{
    if (ResolveVelocityUpdateMode() == AudioManager::kFixedVelocityUpdate)
        UpdateChannelParameters();
}

void AudioSource::UpdateChannelParameters()
{
    if (!IsAddedToManager())
        return;
    AudioManager* manager = GetAudioManager();
    if (!m_Channel.IsNull())
        m_ScratchChannels.push_back(m_Channel);
    else
    {
        m_HasScheduledStartTime = false;
        m_ScheduledNode.RemoveFromList();
    }
    for (ListNode<OneShot>* node = m_OneShots.Front(); node != nullptr;)
    {
        ListNode<OneShot>* next = m_OneShots.Next(*node);
        OneShot* oneShot = node->GetData();
        if (oneShot->channel.IsNull())
        {
            // A finished one-shot is reclaimed here, not when its channel ends.
            node->RemoveFromList();
            QUARN_DELETE(oneShot, kMemAudio);
        }
        else
            m_ScratchChannels.push_back(oneShot->channel);
        node = next;
    }
    for (const SoundChannel& channel : m_AdoptedChannels)
        if (!channel.IsNull())
            m_ScratchChannels.push_back(channel);

    const bool virtualizeEffects = manager != nullptr && manager->GetVirtualizeEffects();
    if (m_ScratchChannels.empty())
    {
        if (virtualizeEffects && !m_EffectsInactive)
        {
            m_EffectsInactive = true;
            SetEffectsActive(false);
        }
        return;
    }
    UpdateParameterCache();
    bool allVirtual = true;
    for (SoundChannel& channel : m_ScratchChannels)
        allVirtual = ApplyCachedParameters(*channel.Get()) && allVirtual;
    m_ScratchChannels.clear();
    allVirtual = allVirtual && virtualizeEffects;
    if (allVirtual != m_EffectsInactive)
    {
        m_EffectsInactive = allVirtual;
        SetEffectsActive(!allVirtual);
    }
    UpdateSpatializerData();
    UpdateAmbisonicData();
}

void AudioSource::UpdateParameterCache()
{
    using namespace AudioSourceCpp;
    AudioManager* manager = ::GetAudioManager();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetPosition() : m_Cache.position;
    Vector3f bodyVelocity;
    if (GetOwnBodyVelocity(bodyVelocity))
        m_Cache.velocity = bodyVelocity;
    else
    {
        const TimeManager* time = GetTimeManagerIfExists();
        m_Cache.velocity = (position - m_Cache.position) * (time != nullptr ? time->GetInvDeltaTime() : 0.0f);
    }
    m_Cache.position = position;
    const AudioListener* listener = manager != nullptr ? GetActiveListener(*manager) : nullptr;
    if (listener != nullptr)
    {
        m_Cache.relativePosition = position - listener->GetStoredPosition();
        m_Cache.relativeVelocity = m_Cache.velocity - listener->GetStoredVelocity();
        m_Cache.distance = Magnitude(m_Cache.relativePosition);
    }
    else
    {
        m_Cache.relativePosition = Vector3f(0, 0, 1);
        m_Cache.relativeVelocity = Vector3f(0, 0, 0);
        m_Cache.distance = 0.0f;
    }

    const float blend = EvaluateAtDistance(m_PanLevelCustomCurve, m_Cache.distance, m_MaxDistance);
    const float spread = EvaluateAtDistance(m_SpreadCustomCurve, m_Cache.distance, m_MaxDistance);
    m_Cache.panLevel = std::clamp(blend, 0.0f, 1.0f);
    m_Cache.spread = spread < 0 ? 0.0f : std::min(spread, 1.0f) * 360.0f;
    m_Cache.stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = m_MinDistance;
    m_Cache.maxDistance = m_MaxDistance;

    const float mix = m_BypassReverbZones ? -1.0f
                                          : EvaluateAtDistance(m_ReverbZoneMixCustomCurve, m_Cache.distance, m_MaxDistance);
    m_Cache.reverbZoneMix = mix < 0 ? 0.0f : std::min(mix, kMaxReverbZoneMix);
    m_Cache.reverbRoomLevel = ReverbRoomLevel(mix);

    // The doppler level of the previous update: a new source starts without doppler.
    if (m_DopplerLevel <= 0 || m_Cache.panLevel <= 0)
        m_Cache.dopplerPitch = 1.0f;
    else
    {
        const float factor = manager != nullptr ? manager->GetDopplerFactor() : 1.0f;
        const float r = Magnitude(m_Cache.relativePosition);
        const float radialSpeed = r > 0 ? Dot(m_Cache.relativeVelocity, m_Cache.relativePosition) / r : 0.0f;
        const float p = std::max((kSpeedOfSound - factor * m_Cache.dopplerLevel * radialSpeed) / kSpeedOfSound,
                                 kMinDopplerPitch);
        m_Cache.dopplerPitch = (1.0f - m_Cache.panLevel) + m_Cache.panLevel * p;
    }
    m_Cache.dopplerLevel = m_DopplerLevel;

    if (transform != nullptr)
        m_Cache.sourceMatrix = transform->GetLocalToWorldMatrix();
    m_Cache.listenerMatrix = listener != nullptr ? listener->GetStoredMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannels = OutputChannelCount(manager);

    // A spatializer's own attenuation callback needs its effect's state, which only an effect
    // plug-in gives; without one the engine's rolloff stands.
    m_Cache.attenuation = EvaluateRolloff(m_Cache.distance);
    CalculateAudibility();
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
}

float AudioSource::EvaluateRolloff(float distance) const
{
    float value = 1.0f;
    switch (static_cast<AudioRolloffMode>(m_RolloffMode))
    {
        case AudioRolloffMode::Logarithmic:
        {
            const AudioManager* manager = ::GetAudioManager();
            const float scale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
            if (scale != 1.0f && distance > m_MinDistance)
                distance = m_MinDistance + scale * (distance - m_MinDistance);
            value = m_MinDistance / std::max(distance, AudioSourceCpp::kMinRolloffDistance);
            break;
        }
        case AudioRolloffMode::Linear:
            if (m_MaxDistance - m_MinDistance > 0)
                value = (m_MaxDistance - distance) / (m_MaxDistance - m_MinDistance);
            break;
        case AudioRolloffMode::Custom:
            if (m_MaxDistance > 0)
                value = m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance);
            break;
    }
    return std::clamp(value, 0.0f, 1.0f);
}

void AudioSource::CalculateAudibility()
{
    // The spatializer's share of the attenuation (its input gain) needs its unit's effect record,
    // which comes with a spatializer plug-in; without a unit the source's volume is the channel's.
    m_Cache.volume = m_Volume;
    const float audibilityFactor = 1.0f;
    if (m_dryGroup != nullptr)
        QUARN_AUDIO_KIT_CHECK(m_dryGroup->setAudibilityFactor(audibilityFactor), AudioSourceCpp::kSourceFile, 1795);
}

void AudioSource::SharePlacement(PluginPlacement& placement) const
{
    std::memcpy(placement.listenerMatrix, m_Cache.listenerMatrix.m_Data, sizeof(placement.listenerMatrix));
    std::memcpy(placement.sourceMatrix, m_Cache.sourceMatrix.m_Data, sizeof(placement.sourceMatrix));
}

void AudioSource::UpdateSpatializerData()
{
    if (m_SpatializerData != nullptr)
        SharePlacement(m_SpatializerData->placement);
}

void AudioSource::UpdateAmbisonicData()
{
    if (m_AmbisonicData == nullptr)
        return;
    SharePlacement(m_AmbisonicData->placement);
    m_AmbisonicData->outputChannels = m_Cache.outputChannels;
}

void AudioSource::SetupAmbisonicDecoder(SoundChannelInstance& channel)
{
    if (m_AmbisonicData == nullptr)
    {
        m_AmbisonicData = QUARN_NEW(AmbisonicData, kMemAudio);
        PluginPlacement& placement = m_AmbisonicData->placement;
        std::memcpy(placement.listenerMatrix, Matrix4x4f::Identity.m_Data, sizeof(placement.listenerMatrix));
        std::memcpy(placement.sourceMatrix, Matrix4x4f::Identity.m_Data, sizeof(placement.sourceMatrix));
        placement.spatialBlend = 0;
        placement.reverbZoneMix = 0;
        placement.spread = 0;
        placement.stereoPan = 0;
        placement.distanceAttenuationCallback = nullptr;
        m_AmbisonicData->outputChannels = 0;
        m_AmbisonicData->volume = 1.0f;
    }
    // A decoder unit is made from the decoder effect the audio settings name; with no effect
    // plug-in registered none is found, and a channel keeps a unit it has.
    if (channel.m_EffectDSP == nullptr)
        WarningStringObject("Audio source is playing an ambisonic audio clip, but an ambisonic decoder could not be "
                            "created successfully. Make sure an ambisonic decoder is selected in the audio settings.",
                            GetInstanceID());
}

bool AudioSource::GetOwnBodyVelocity(Vector3f& velocity) const
{
    IPhysics* physics = GetPhysicsModule();
    const AudioManager* manager = ::GetAudioManager();
    if (physics == nullptr || manager == nullptr || GetGameObjectPtr() == nullptr)
        return false;
    const TypeRecord* rigidbody = manager->GetRigidbodyType();
    Component* body = rigidbody != nullptr ? GetGameObject().QueryComponentByType(rigidbody) : nullptr;
    if (body == nullptr)
        return false;
    velocity = physics->GetRigidbodyVelocity(body);
    return true;
}

bool AudioSource::ApplyCachedParameters(SoundChannelInstance& channel)
{
    using namespace AudioSourceCpp;
    const bool hasSpatializer = m_SpatializerDSP != nullptr;
    const bool decodesAmbisonic = channel.m_EffectDSP != nullptr && m_AmbisonicData != nullptr;
    if ((hasSpatializer && m_SpatializerData != nullptr) || decodesAmbisonic)
        channel.m_AttenuationVolume = 1.0f;
    else
    {
        const float level = std::clamp(channel.m_SpatialLevel, 0.0f, 1.0f);
        channel.m_AttenuationVolume = m_Cache.attenuation * level + (1.0f - level);
    }
    channel.UpdateVolume();
    if (decodesAmbisonic)
        channel.m_AmbisonicVolume = (m_Cache.attenuation - 1.0f) * m_AmbisonicData->placement.spatialBlend + 1.0f;

    const AudioKit::Vector position = Kit(m_Cache.position);
    const AudioKit::Vector velocity = Kit(m_Cache.velocity);
    channel.set3DAttributes(&position, &velocity);
    if (hasSpatializer || channel.m_EffectDSP != nullptr)
    {
        channel.m_SpatialLevel = 0.0f;
        channel.Update3DPanLevel();
        channel.m_Pan = 0.0f;
        channel.UpdateStereoPan();
    }
    else
    {
        channel.m_SpatialLevel = m_Cache.panLevel;
        channel.Update3DPanLevel();
        KitCall(channel.set3DSpread(m_Cache.spread), "channel.set3DSpread(cache.spread)", kSourceFile,
                                   1664);
        channel.m_Pan = m_Cache.stereoPan;
        channel.UpdateStereoPan();
    }
    for (PluginPlacement* placement : {m_SpatializerData != nullptr ? &m_SpatializerData->placement : nullptr,
                                       m_AmbisonicData != nullptr ? &m_AmbisonicData->placement : nullptr})
    {
        if (placement == nullptr)
            continue;
        placement->spatialBlend = m_Cache.panLevel;
        placement->spread = m_Cache.spread;
        placement->stereoPan = m_Cache.stereoPan;
    }

    KitCall(channel.set3DMinMaxDistance(m_Cache.minDistance, m_Cache.maxDistance),
                               "channel.set3DMinMaxDistance(cache.minDistance, cache.maxDistance)", kSourceFile, 1677);
    if (m_SpatializerData != nullptr)
    {
        m_SpatializerData->minDistance = m_Cache.minDistance;
        m_SpatializerData->maxDistance = m_Cache.maxDistance;
    }

    AudioKit::ReverbChannelProperties props;
    if (KitCall(channel.getReverbProperties(&props), "channel.getReverbProperties(&props)",
                                   kSourceFile, 1686))
    {
        // A plug-in record takes the send itself, so the kit's own send stays silent.
        props.room = m_Cache.reverbRoomLevel;
        if (m_SpatializerData != nullptr || m_AmbisonicData != nullptr)
            props.room = kSilentRoomLevel;
        if (m_SpatializerData != nullptr)
            m_SpatializerData->placement.reverbZoneMix = m_Cache.reverbZoneMix;
        if (m_AmbisonicData != nullptr)
            m_AmbisonicData->placement.reverbZoneMix = m_Cache.reverbZoneMix;
        KitCall(channel.setReverbProperties(&props), "channel.setReverbProperties(&props)",
                                   kSourceFile, 1697);
    }

    channel.m_DopplerPitch = m_Cache.dopplerPitch;
    channel.UpdatePitch();
    channel.m_SourceVolume = decodesAmbisonic ? m_Cache.volume * channel.m_AmbisonicVolume : m_Cache.volume;
    channel.UpdateVolume();
    if (decodesAmbisonic)
        m_AmbisonicData->volume = m_Cache.mute ? 0.0f : m_Cache.volume;
    channel.setMute(m_Cache.mute);
    KitCall(channel.setPriority(m_Cache.priority), "channel.setPriority(cache.priority)", kSourceFile,
                               1712);
    if (hasSpatializer)
        channel.m_ChannelFlags |= 2u;
    else
        channel.m_ChannelFlags &= static_cast<uint8_t>(~2u);
    bool isVirtual = true;
    if (channel.isVirtual(&isVirtual) != AudioKit::kResultOk)
        return true;
    return isVirtual;
}

// The source's per-frame update and spatialisation: the parameter cache (position, velocity, distance
// to the listener, blend, spread, reverb send, doppler, rolloff) and its values put on each channel and
// on the spatializer's and ambisonic decoder's records.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace AudioSourceSpatialCpp
{
using namespace AudioSourceCpp;

// A curve of exactly one key holds its value at any distance; other curves are evaluated.
float EvaluateAtDistance(const AnimationCurve& curve, float distance, float maxDistance)
{
    if (maxDistance > 0 && curve.GetKeyCount() != 1)
        return curve.Evaluate(distance / maxDistance);
    return FirstKeyValue(curve);
}

constexpr int32_t kSilentRoomLevel = -10000; // millibels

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

} // namespace AudioSourceSpatialCpp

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
    if (SoundChannelInstance* channel = m_Channel.Get())
        m_ScratchChannels.push_back(channel);
    else
    {
        m_HasScheduledStartTime = false;
        m_ScheduledNode.RemoveFromList();
    }
    for (ListNode<OneShot>* node = m_OneShots.Front(); node != nullptr;)
    {
        ListNode<OneShot>* next = m_OneShots.Next(*node);
        OneShot* oneShot = node->GetData();
        SoundChannelInstance* channel = oneShot->channel.Get();
        if (channel == nullptr)
        {
            // A finished one-shot is reclaimed here, not when its channel ends.
            node->RemoveFromList();
            QUARN_DELETE(oneShot, kMemAudio);
        }
        else
            m_ScratchChannels.push_back(channel);
        node = next;
    }
    for (const SoundChannel& adopted : m_AdoptedChannels)
        if (SoundChannelInstance* channel = adopted.Get())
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
    for (SoundChannelInstance* channel : m_ScratchChannels)
        allVirtual = ApplyCachedParameters(*channel) && allVirtual;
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

void AudioSource::OnAudioGather(AudioSourceSpatialTable& table)
{
    // What the update would not measure is not gathered: an unresolved or fixed mode, no channel.
    if (!IsAddedToManager() || m_VelocityUpdateMode != AudioManager::kDynamicVelocityUpdate)
        return;
    if (!m_DeferredPlayOnAwake && m_Channel.IsNull() && m_OneShots.IsEmpty() && m_AdoptedChannels.empty())
        return;
    if (!table.Owns(m_SpatialRow, this))
        m_SpatialRow = table.AddRow(this, GetSpatialSettings());
    table.Gather(m_SpatialRow, GatherSpatial(m_GatheredMatrix));
}

AudioSourceSpatialTable::Gathered AudioSource::GatherSpatial(Matrix4x4f& matrix) const
{
    AudioSourceSpatialTable::Gathered gathered;
    gathered.position = m_Cache.position;
    gathered.previousPosition = m_Cache.position;
    gathered.previousDopplerLevel = m_Cache.dopplerLevel;
    matrix = m_Cache.sourceMatrix;
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
    {
        matrix = transform->GetLocalToWorldMatrix();
        // A root's position is its matrix's translation, bit for bit, without a second look-up; a child's
        // matrix is a product of its levels' matrices, rounded otherwise than its walked position.
        gathered.position = transform->GetParent() == nullptr ? matrix.GetPosition() : transform->GetPosition();
    }
    gathered.hasBodyVelocity = GetOwnBodyVelocity(gathered.bodyVelocity);
    return gathered;
}

void AudioSource::UpdateParameterCache()
{
    using namespace AudioSourceSpatialCpp;
    AudioManager* manager = ::GetAudioManager();
    AudioSourceSpatialTable* table = manager != nullptr ? &manager->GetSourceSpatialTable() : nullptr;
    if (table != nullptr && !table->Owns(m_SpatialRow, this))
        m_SpatialRow = table->AddRow(this, GetSpatialSettings());
    const AudioSourceSpatialTable::Settings settings = GetSpatialSettings();

    // The row measured in the manager's loop, once; otherwise the source measures itself. A row whose
    // settings are not the fields' (a field written past its setter, as a load does) is rewritten and
    // its measurement not used.
    AudioSourceSpatialTable::Measured measured;
    AudioSourceSpatialTable::Frame frame;
    Vector3f position;
    bool taken = table != nullptr && table->TakeMeasured(m_SpatialRow, measured);
    if (taken && !table->HoldsSettings(m_SpatialRow, settings))
    {
        table->SetSettings(m_SpatialRow, settings);
        taken = false;
    }
    if (taken)
    {
        frame = table->GetFrame();
        position = table->GetGathered(m_SpatialRow).position;
        m_Cache.sourceMatrix = m_GatheredMatrix;
    }
    else
    {
        if (manager != nullptr)
            frame = manager->GetSpatialFrame();
        else
        {
            const TimeManager* time = GetTimeManagerIfExists();
            frame.invDeltaTime = time != nullptr ? time->GetInvDeltaTime() : 0.0f;
        }
        const AudioSourceSpatialTable::Gathered gathered = GatherSpatial(m_Cache.sourceMatrix);
        measured = AudioSourceSpatialTable::Measure(frame, settings, gathered);
        if (table != nullptr)
            table->Store(m_SpatialRow, gathered, measured);
        position = gathered.position;
    }
    m_Cache.velocity = measured.velocity;
    m_Cache.position = position;
    m_Cache.relativePosition = measured.relativePosition;
    m_Cache.relativeVelocity = measured.relativeVelocity;
    m_Cache.distance = measured.distance;

    const float blend = EvaluateAtDistance(m_PanLevelCustomCurve, m_Cache.distance, m_MaxDistance);
    const float spread = EvaluateAtDistance(m_SpreadCustomCurve, m_Cache.distance, m_MaxDistance);
    m_Cache.panLevel = std::clamp(blend, 0.0f, 1.0f);
    m_Cache.spread = spread < 0 ? 0.0f : std::min(spread, 1.0f) * 360.0f;
    m_Cache.stereoPan = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Cache.minDistance = settings.minDistance;
    m_Cache.maxDistance = settings.maxDistance;

    const float mix = m_BypassReverbZones ? -1.0f
                                          : EvaluateAtDistance(m_ReverbZoneMixCustomCurve, m_Cache.distance, m_MaxDistance);
    m_Cache.reverbZoneMix = mix < 0 ? 0.0f : std::min(mix, kMaxReverbZoneMix);
    m_Cache.reverbRoomLevel = ReverbRoomLevel(mix);

    // The doppler level of the previous update: a new source starts without doppler.
    m_Cache.dopplerPitch = settings.dopplerLevel <= 0 || m_Cache.panLevel <= 0
                               ? 1.0f
                               : (1.0f - m_Cache.panLevel) + m_Cache.panLevel * measured.dopplerShift;
    m_Cache.dopplerLevel = settings.dopplerLevel;

    const AudioListener* listener = manager != nullptr ? GetActiveListener(*manager) : nullptr;
    m_Cache.listenerMatrix = listener != nullptr ? listener->GetStoredMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannels = frame.outputChannels;

    // A spatializer's own attenuation callback needs its effect's state, which only an effect
    // plug-in gives; without one the engine's rolloff stands.
    m_Cache.attenuation = settings.rolloffMode == AudioSourceSpatialTable::kCurveRolloff
                              ? EvaluateRolloff(m_Cache.distance)
                              : measured.attenuation;
    CalculateAudibility();
    m_Cache.mute = settings.mute;
    m_Cache.priority = settings.priority;
}

float AudioSource::EvaluateRolloff(float distance) const
{
    if (static_cast<AudioRolloffMode>(m_RolloffMode) == AudioRolloffMode::Custom)
        return std::clamp(m_MaxDistance > 0 ? m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance) : 1.0f, 0.0f,
                          1.0f);
    const AudioManager* manager = ::GetAudioManager();
    return AudioSourceSpatialTable::Rolloff(m_RolloffMode, m_MinDistance, m_MaxDistance, distance,
                                            manager != nullptr ? manager->GetRolloffScale() : 1.0f);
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
    using namespace AudioSourceSpatialCpp;
    const bool hasSpatializer = m_SpatializerDSP != nullptr;
    const bool decodesAmbisonic = channel.m_EffectDSP != nullptr && m_AmbisonicData != nullptr;
    if ((hasSpatializer && m_SpatializerData != nullptr) || decodesAmbisonic)
        channel.m_AttenuationVolume = 1.0f;
    else
    {
        const float level = std::clamp(channel.m_SpatialLevel, 0.0f, 1.0f);
        channel.m_AttenuationVolume = m_Cache.attenuation * level + (1.0f - level);
    }
    if (decodesAmbisonic)
        channel.m_AmbisonicVolume = (m_Cache.attenuation - 1.0f) * m_AmbisonicData->placement.spatialBlend + 1.0f;

    // A spatializer or an effect unit places the sound itself: the kit's panning stays neutral.
    const bool placedByUnit = hasSpatializer || channel.m_EffectDSP != nullptr;
    channel.m_SpatialLevel = placedByUnit ? 0.0f : m_Cache.panLevel;
    channel.m_Pan = placedByUnit ? 0.0f : m_Cache.stereoPan;
    for (PluginPlacement* placement : {m_SpatializerData != nullptr ? &m_SpatializerData->placement : nullptr,
                                       m_AmbisonicData != nullptr ? &m_AmbisonicData->placement : nullptr})
    {
        if (placement == nullptr)
            continue;
        placement->spatialBlend = m_Cache.panLevel;
        placement->spread = m_Cache.spread;
        placement->stereoPan = m_Cache.stereoPan;
    }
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
        const int32_t room =
            m_SpatializerData != nullptr || m_AmbisonicData != nullptr ? kSilentRoomLevel : m_Cache.reverbRoomLevel;
        if (m_SpatializerData != nullptr)
            m_SpatializerData->placement.reverbZoneMix = m_Cache.reverbZoneMix;
        if (m_AmbisonicData != nullptr)
            m_AmbisonicData->placement.reverbZoneMix = m_Cache.reverbZoneMix;
        // A bound channel read its properties from the kit, which already holds this send: the set would
        // store what it holds. An unbound channel sets it all the same, to be replayed at binding.
        if (room != props.room || !channel.IsBound())
        {
            props.room = room;
            KitCall(channel.setReverbProperties(&props), "channel.setReverbProperties(&props)", kSourceFile, 1697);
        }
    }

    channel.m_DopplerPitch = m_Cache.dopplerPitch;
    channel.m_SourceVolume = decodesAmbisonic ? m_Cache.volume * channel.m_AmbisonicVolume : m_Cache.volume;
    if (decodesAmbisonic)
        m_AmbisonicData->volume = m_Cache.mute ? 0.0f : m_Cache.volume;

    // Every value of the update in one kit call (the mix volume once, with the source volume).
    AudioKit::ChannelFrame frame;
    frame.position = Kit(m_Cache.position);
    frame.velocity = Kit(m_Cache.velocity);
    frame.spread = m_Cache.spread;
    frame.minDistance = m_Cache.minDistance;
    frame.maxDistance = m_Cache.maxDistance;
    frame.mute = m_Cache.mute;
    frame.priority = m_Cache.priority;
    const SoundChannelInstance::FrameResults results = channel.ApplyFrame(frame, !placedByUnit);
    if (!placedByUnit)
        KitCall(results.spread, "channel.set3DSpread(cache.spread)", kSourceFile, 1664);
    KitCall(results.minMaxDistance, "channel.set3DMinMaxDistance(cache.minDistance, cache.maxDistance)", kSourceFile,
            1677);
    KitCall(results.priority, "channel.setPriority(cache.priority)", kSourceFile, 1712);
    if (hasSpatializer)
        channel.m_ChannelFlags |= 2u;
    else
        channel.m_ChannelFlags &= static_cast<uint8_t>(~2u);
    return results.isVirtual;
}

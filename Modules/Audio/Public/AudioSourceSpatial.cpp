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
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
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

// The kit's active speaker mode as a channel count; stereo without a kit system.
int32_t OutputChannelCount(AudioManager* manager)
{
    return manager != nullptr ? manager->GetOutputChannelCount() : 2;
}
// The channel's fields a source's update writes (and reads back the next time).
struct ChannelWrites
{
    uint32_t bits[6] = {};
    bool operator==(const ChannelWrites& other) const = default;
};

ChannelWrites ReadChannelWrites(const SoundChannelInstance& channel)
{
    ChannelWrites writes;
    const float values[] = {channel.m_AttenuationVolume, channel.m_SpatialLevel, channel.m_Pan, channel.m_DopplerPitch,
                            channel.m_SourceVolume};
    for (size_t i = 0; i < std::size(values); ++i)
        writes.bits[i] = std::bit_cast<uint32_t>(values[i]);
    writes.bits[5] = channel.m_ChannelFlags;
    return writes;
}
} // namespace AudioSourceSpatialCpp

static_assert(AudioSourceSpatialTable::kLogarithmicRolloff == static_cast<int32_t>(AudioRolloffMode::Logarithmic) &&
                  AudioSourceSpatialTable::kLinearRolloff == static_cast<int32_t>(AudioRolloffMode::Linear),
              "the measurement's rolloff modes are the source's");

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
    // A settled source's update would leave its channel as it is.
    AudioManager* manager = GetAudioManager();
    if (m_SpatialRow != AudioSourceSpatialTable::kNoRow)
        if (AudioSourceSpatialTable* table = GetOwnSpatialRowTable(manager);
            table != nullptr && table->TakeSettled(m_SpatialRow))
            return;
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
        UpdateChannelParameters(manager);
}

void AudioSource::FixedUpdate()
{
    if (ResolveVelocityUpdateMode() == AudioManager::kFixedVelocityUpdate)
        UpdateChannelParameters(GetAudioManager());
}

void AudioSource::UpdateChannelParameters(AudioManager* manager)
{
    using AudioSourceSpatialCpp::ChannelWrites;
    using AudioSourceSpatialCpp::ReadChannelWrites;
    if (!IsAddedToManager())
        return;
    SoundChannelInstance* const mainChannel = m_Channel.Get();
    if (mainChannel != nullptr)
        m_ScratchChannels.push_back(mainChannel);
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
    // What the update finds, to know whether it changed anything; only a source playing one channel
    // whose row has not moved since its last measurement may find that it did not.
    AudioSourceSpatialTable* table = GetOwnSpatialRowTable(manager);
    const bool mayRest =
        mainChannel != nullptr && m_ScratchChannels.size() == 1 && table != nullptr && !table->HasMoved(m_SpatialRow);
    std::byte cacheBefore[sizeof(ParameterCache)];
    ChannelWrites writesBefore;
    if (mayRest)
    {
        std::memcpy(cacheBefore, &m_Cache, sizeof(ParameterCache));
        writesBefore = ReadChannelWrites(*mainChannel);
    }
    const bool effectsInactiveBefore = m_EffectsInactive;

    const bool measuredInArrays = UpdateParameterCache();
    bool allVirtual = true;
    bool refused = false;
    for (SoundChannelInstance* channel : m_ScratchChannels)
    {
        allVirtual = ApplyCachedParameters(*channel) && allVirtual;
        refused = refused || m_KitRefusedUpdate;
    }
    m_ScratchChannels.clear();
    allVirtual = allVirtual && virtualizeEffects;
    if (allVirtual != m_EffectsInactive)
    {
        m_EffectsInactive = allVirtual;
        SetEffectsActive(!allVirtual);
    }
    UpdateSpatializerData();
    UpdateAmbisonicData();

    // The row is the same one: nothing in the update removes it.
    if (mayRest && !refused && effectsInactiveBefore == m_EffectsInactive &&
        std::memcmp(cacheBefore, &m_Cache, sizeof(ParameterCache)) == 0 &&
        writesBefore == ReadChannelWrites(*mainChannel) && MaySettle(*mainChannel, measuredInArrays))
        table->Settle(m_SpatialRow);
}

bool AudioSource::MaySettle(const SoundChannelInstance& channel, bool measuredInArrays) const
{
    // A velocity of +0 is what the next pass measures at rest (a source with a body never measures
    // in arrays; a component added unsettles it); plug-in records, one-shots, adopted and scheduled
    // channels change with no row or setter.
    const bool atRest = std::bit_cast<uint32_t>(m_Cache.velocity.x) == 0 &&
                        std::bit_cast<uint32_t>(m_Cache.velocity.y) == 0 &&
                        std::bit_cast<uint32_t>(m_Cache.velocity.z) == 0;
    return measuredInArrays && atRest && m_VelocityUpdateMode == AudioManager::kDynamicVelocityUpdate &&
           m_SpatializerDSP == nullptr && m_SpatializerData == nullptr && m_AmbisonicData == nullptr &&
           channel.m_EffectDSP == nullptr && channel.IsBound() && !channel.m_PendingListNode.IsInList() &&
           !channel.m_Paused && m_OneShots.IsEmpty() && m_AdoptedChannels.empty() && !m_ScheduledNode.IsInList() &&
           !m_DeferredPlayOnAwake;
}

AudioSourceSpatialTable::Settings AudioSource::GetSpatialSettings() const
{
    AudioSourceSpatialTable::Settings settings;
    settings.minDistance = m_MinDistance;
    settings.maxDistance = m_MaxDistance;
    settings.rolloffMode = m_RolloffMode;
    settings.dopplerLevel = m_DopplerLevel;
    settings.previousDopplerLevel = m_Cache.dopplerLevel;
    return settings;
}

AudioSourceSpatialTable* AudioSource::GetOwnSpatialRowTable(AudioManager* manager) const
{
    if (manager == nullptr || m_SpatialRow == AudioSourceSpatialTable::kNoRow)
        return nullptr;
    AudioSourceSpatialTable& table = manager->GetSourceSpatialTable();
    return table.Owns(m_SpatialRow, this) ? &table : nullptr;
}

void AudioSource::PushSpatialSettings()
{
    if (AudioSourceSpatialTable* table = GetOwnSpatialRowTable(::GetAudioManager()))
        table->SetSettings(m_SpatialRow, GetSpatialSettings());
}

void AudioSource::RemoveSpatialRow()
{
    // A source that left the manager's lists (on the main thread, at the latest when it is unregistered)
    // has no row: its destruction, which may run on the batch-deletion thread while the manager goes
    // away, then reads nothing of the manager.
    if (m_SpatialRow == AudioSourceSpatialTable::kNoRow)
        return;
    if (AudioSourceSpatialTable* table = GetOwnSpatialRowTable(::GetAudioManager()))
        table->RemoveRow(m_SpatialRow);
    m_SpatialRow = AudioSourceSpatialTable::kNoRow;
}

bool AudioSource::UpdateParameterCache()
{
    using namespace AudioSourceSpatialCpp;
    AudioManager* manager = ::GetAudioManager();
    const AudioListener* listener = manager != nullptr ? GetActiveListener(*manager) : nullptr;
    AudioSourceSpatialTable* table = GetOwnSpatialRowTable(manager);
    // Read only when the source measures alone: a row's place is written when its transform moves.
    Transform* transform = nullptr;
    Vector3f bodyVelocity;
    const bool hasBodyVelocity = GetOwnBodyVelocity(bodyVelocity);
    AudioSourceSpatialTable::Measured measured;
    // The row holds what this source measures with: its place, settings and last measurement are
    // written into it whenever they change.
    const bool measuredInArrays = table != nullptr && !hasBodyVelocity && table->TakeMeasured(m_SpatialRow, measured);
    Vector3f position = m_Cache.position;
    if (measuredInArrays)
    {
        m_Cache.sourceMatrix = table->GetMatrix(m_SpatialRow);
        position = table->GetPosition(m_SpatialRow);
    }
    else
    {
        transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
        if (transform != nullptr)
            AudioSourceSpatialTable::ReadPlace(*transform, position, m_Cache.sourceMatrix);
        Vector3f velocity = bodyVelocity;
        if (!hasBodyVelocity)
        {
            const TimeManager* time = GetTimeManagerIfExists();
            velocity = AudioSourceSpatialTable::MeasureVelocity(position, m_Cache.position,
                                                                time != nullptr ? time->GetInvDeltaTime() : 0.0f);
        }
        AudioSourceSpatialTable::Frame frame;
        frame.hasListener = listener != nullptr;
        frame.dopplerFactor = manager != nullptr ? manager->GetDopplerFactor() : 1.0f;
        frame.rolloffScale = manager != nullptr ? manager->GetRolloffScale() : 1.0f;
        const AudioSourceSpatialTable::Settings settings = GetSpatialSettings();
        if (listener != nullptr)
        {
            frame.listenerPosition = listener->GetStoredPosition();
            frame.listenerVelocity = listener->GetStoredVelocity();
            measured = AudioSourceSpatialTable::MeasureOne<true>(frame, position, velocity, settings);
        }
        else
            measured = AudioSourceSpatialTable::MeasureOne<false>(frame, position, velocity, settings);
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
        m_Cache.dopplerPitch = (1.0f - m_Cache.panLevel) + m_Cache.panLevel * measured.dopplerShift;
    m_Cache.dopplerLevel = m_DopplerLevel;

    m_Cache.listenerMatrix = listener != nullptr ? listener->GetStoredMatrix() : m_Cache.sourceMatrix;
    m_Cache.outputChannels = measuredInArrays ? table->GetFrame().outputChannels : OutputChannelCount(manager);

    // A spatializer's own attenuation callback needs its effect's state, which only an effect
    // plug-in gives; without one the engine's rolloff stands.
    m_Cache.attenuation = m_RolloffMode != static_cast<int32_t>(AudioRolloffMode::Custom)
                              ? measured.attenuation
                              : EvaluateRolloff(m_Cache.distance);
    CalculateAudibility();
    m_Cache.mute = m_Mute;
    m_Cache.priority = m_Priority;
    if (!measuredInArrays)
        StoreSpatialRow(manager, transform);
    return measuredInArrays;
}

void AudioSource::Unsettle()
{
    if (AudioSourceSpatialTable* table = GetOwnSpatialRowTable(::GetAudioManager()))
        table->Unsettle(m_SpatialRow);
}

void AudioSource::StoreSpatialRow(AudioManager* manager, Transform* transform)
{
    if (manager == nullptr)
        return;
    AudioSourceSpatialTable& table = manager->GetSourceSpatialTable();
    if (!table.Owns(m_SpatialRow, this))
    {
        if (transform == nullptr)
            return;
        // Rows follow their transforms only through the manager's change system.
        const int32_t system = manager->GetSourceTransformSystem();
        TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
        if (system < 0 || dispatch == nullptr || !transform->HasHierarchy())
            return;
        const TransformAccess access = transform->GetTransformAccess();
        dispatch->SetSystemInterested(*access.hierarchy, access.index, system, true);
        AudioSourceSpatialTable::Placement placement;
        placement.position = m_Cache.position;
        placement.previousPosition = m_Cache.position;
        placement.matrix = m_Cache.sourceMatrix;
        m_SpatialRow = table.AddRow(this, transform, GetSpatialSettings(), placement);
        return;
    }
    // Measured here, after the loop's pass or outside it: the pass's result would be stale.
    table.SetPlace(m_SpatialRow, m_Cache.position, m_Cache.sourceMatrix);
    table.Forget(m_SpatialRow);
    table.SetPreviousPosition(m_SpatialRow, m_Cache.position);
    table.SetSettings(m_SpatialRow, GetSpatialSettings());
}

float AudioSource::EvaluateRolloff(float distance) const
{
    if (m_RolloffMode == static_cast<int32_t>(AudioRolloffMode::Custom))
        return std::clamp(m_MaxDistance > 0 ? m_RolloffCustomCurve.Evaluate(distance / m_MaxDistance) : 1.0f, 0.0f,
                          1.0f);
    const AudioManager* manager = ::GetAudioManager();
    return AudioSourceSpatialTable::Rolloff(distance, GetSpatialSettings(),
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
    bool reverbTaken = false;
    if (KitCall(channel.getReverbProperties(&props), "channel.getReverbProperties(&props)",
                                   kSourceFile, 1686))
    {
        reverbTaken = true;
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
            reverbTaken =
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
    m_KitRefusedUpdate = !reverbTaken || !results.taken;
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

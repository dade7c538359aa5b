/*
 * Loads, upgrades, repairs and applies an audio source's settings, and changes them at run time.
 * Transfer reads the stored fields and converts older versions, CheckConsistency brings them into
 * range, and AwakeFromLoad applies them when the source is enabled on an active game object. The
 * setters here call Unsettle so that the next update is not skipped, then differ in how a change
 * gets out: some leave it to that update, others write to live channels, reroute the groups, mark
 * the effect chain dirty or copy the spatial settings to the manager's row. Teardown stops the
 * source's own channels before releasing the groups they play into.
 */
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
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
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cmath>

QUARN_IMPLEMENT_OBJECT(AudioSource, 82, "", TypeFlags::None)

template <> struct TransferValueTraits<AudioMixerGroupReference> : DefaultTransferTraits<AudioMixerGroupReference>
{
    static constexpr size_t kMinimumStoredSize = 12;
    static const char* GetTypeString() { return "PPtr<AudioMixerGroup>"; }
    template <class TransferFunction> static void Transfer(AudioMixerGroupReference& value, TransferFunction& transfer)
    {
        // Only the instance ID is handed over; finding the group is left to the routing code.
        transfer.TransferReference(value.instanceID, false);
    }
};

namespace AudioSourceCpp
{
// Bounds a stored pitch to [-3, 3] in CheckConsistency; SetPitch does not apply this limit.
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

// Swaps NaN and both infinities for the Reset value. Callers do this before clamping, so an
// infinite volume becomes the Reset value 1 by this route and not by hitting the upper limit.
float FiniteOr(float value, float resetValue)
{
    return std::isfinite(value) ? value : resetValue;
}

// A key the source makes: flat tangents, default weights.
AnimationCurve::Key FlatKey(float time, float value)
{
    return AnimationCurve::Key(time, value);
}

// Drops all the keys the curve had, so a curve drawn over distance becomes a constant.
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
    // The key was written in place and not through one of the curve's own methods, so what the
    // curve has cached has to be dropped by hand.
    curve.InvalidateCaches();
}

// Limits a lone key to [0, maxValue]; with a maximum of 1, a value of 1.7 becomes 1. Curves with
// more keys pass through unchanged.
void ClampSingleKey(AnimationCurve& curve, float maxValue)
{
    if (curve.GetKeyCount() == 1)
        SetSingleKeyValue(curve, std::clamp(curve.m_Curve[0].value, 0.0f, maxValue));
}

// Looks only at single-key curves, so a NaN inside a longer curve is not reported.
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
    // Runs after the two repairs above, so the clamp sees a finite value.
    ClampSingleKey(curve, maxValue);
}

void OnDidAddComponent(Object* receiver, int32_t, MessageData*)
{
    auto* source = static_cast<AudioSource*>(receiver);
    // The flag has to be set first, since ApplyFilters rebuilds only a dirty chain. This runs for
    // every kind of component, not just filters.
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
    // Registering for the Component base type makes the handlers hear of any component that comes
    // or goes.
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidAddComponent, &AudioSourceCpp::OnDidAddComponent,
                                    Component::GetTypeStatic());
    handler.RegisterMessageCallback(GetTypeStatic(), kOnDidRemoveComponent, &AudioSourceCpp::OnDidRemoveComponent,
                                    Component::GetTypeStatic());
}

AudioSource::AudioSource(MemLabelId label, ObjectCreationMode mode)
    : AudioBehaviour(label, mode), m_AdoptedChannels(kMemAudio), m_ScratchChannels(kMemAudio)
{
    // A constructed source starts with a blend of 1, while Reset gives 0. Version 1 data stores
    // none of these three curves, so such a load keeps the values set here unless CheckConsistency
    // flattens them. The rolloff curve stays empty until a load, Reset or CheckConsistency fills
    // it.
    m_PanLevelCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 1.0f));
    m_SpreadCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 0.0f));
    m_ReverbZoneMixCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, 1.0f));
}

// One body serves reading, writing and reference remapping, so the order of the calls is the
// stored layout. Moving, adding or dropping a field changes the format and needs a new version
// with a conversion for the old one.
template <class TransferFunction> void AudioSource::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(4);
    if constexpr (TransferFunction::IsSafeReading())
    {
        // Remembered past the load, because CheckConsistency treats clips of older data
        // differently.
        if (!transfer.IsCurrentVersion())
            m_LoadedFromOlderVersion = true;
        if (transfer.IsVersion(1))
        {
            // Version 1 has its own set of fields, so it is read apart and none of the current
            // layout below applies to it.
            TransferVersion1(transfer);
            m_EffectChainDirty = true;
            return;
        }
    }
    transfer.Transfer(m_OutputAudioMixerGroup, "OutputAudioMixerGroup");
    transfer.Transfer(m_AudioClip, "m_audioClip");
    if constexpr (TransferFunction::IsRemapping())
    {
        // A remapping pass needs only the object references, and both have been visited by now. A
        // new reference field placed below this return would be missed.
        m_EffectChainDirty = true;
        return;
    }
    transfer.Transfer(m_PlayOnAwake, "m_PlayOnAwake");
    // Pads after the lone flag so that the float behind it starts aligned; the later Align calls
    // do the same after their runs of flags.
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
        // Has to wait until here, as the conversion needs both MaxDistance and the curves it
        // rescales.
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
    // These three starting values stand in for fields the data does not carry: full range and a
    // plain 1 / distance falloff.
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
    // Comes after the reads because it uses m_Volume as well as the three locals. MaxDistance is
    // not among the version 1 fields, so it has whatever value the object already held, 500 on a
    // new one.
    ConvertLegacyRolloff(rolloffFactor, minVolume, maxVolume);
    // Custom is the mode that goes with the curve just sampled.
    m_RolloffMode = static_cast<int32_t>(AudioRolloffMode::Custom);
}

void AudioSource::RescaleVersion2Curves()
{
    // A distance of zero or beyond any range leaves the times as they are rather than infinite.
    if (!(m_MaxDistance > 0.0f) || !std::isfinite(m_MaxDistance))
        return;
    // The negated comparison above also turns NaN away. With a maximum of 500 the factor is 0.002,
    // so a key stored at distance 250 moves to 0.5.
    const float factor = 1.0f / m_MaxDistance;
    m_RolloffCustomCurve.StretchTime(factor);
    m_PanLevelCustomCurve.StretchTime(factor);
    m_SpreadCustomCurve.StretchTime(factor);
}

void AudioSource::ConvertLegacyRolloff(float rolloffFactor, float minVolume, float maxVolume)
{
    const float volume = m_Volume;
    // With a factor of 1 and a volume of 1, distance 4 gives 1 / 4 = 0.25, and distance 0.1 gives
    // 10, which the maximum volume cuts to 1. At distance 0 the scaled value is 0, and the
    // fallback of 1 avoids the division.
    const auto attenuated = [&](float distance) {
        const float scaled = (distance - 1.0f) * rolloffFactor + 1.0f;
        const float value = volume * (scaled > 0.0f ? 1.0f / scaled : 1.0f);
        // The minimum is applied last, so it wins if the two limits cross.
        return std::max(std::min(value, maxVolume), minVolume);
    };
    m_RolloffCustomCurve.RemoveKeys(0, m_RolloffCustomCurve.GetKeyCount());
    // The doubling loop cannot start from zero, so the key at the source is added on its own.
    m_RolloffCustomCurve.AddKey(AudioSourceCpp::FlatKey(0.0f, attenuated(0.0f)));
    // Distances double from a tenth, so the near field, where the attenuation bends most, gets most keys.
    for (float distance = 0.1f; distance < m_MaxDistance; distance *= 2.0f)
    {
        // The slope samples lie a tenth of the distance to either side, so they widen along with
        // the key spacing. With a maximum of 500 the loop makes 13 keys, from 0.1 to 409.6, and 15
        // with the two end keys.
        const float step = distance / 10.0f;
        AnimationCurve::Key key(distance, attenuated(distance));
        // The slopes on the two sides are measured separately, so a key can bend where a volume
        // limit takes hold. With factor and volume 1 and limits 0 and 1, the key at 1.6 has the
        // value 0.625, an incoming slope of about -0.434 and an outgoing one of about -0.355.
        key.inSlope = (key.value - attenuated(distance - step)) / step;
        key.outSlope = (attenuated(distance + step) - key.value) / step;
        m_RolloffCustomCurve.AddKey(key);
    }
    // The loop stops short of MaxDistance, so the end of the range gets its own flat key.
    m_RolloffCustomCurve.AddKey(AudioSourceCpp::FlatKey(m_MaxDistance, attenuated(m_MaxDistance)));
}

void AudioSource::Reset()
{
    using namespace AudioSourceCpp;
    // Live channels may still be playing with the old settings, so the next update must not skip.
    // The clip and the output group are not touched in this method.
    Unsettle();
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
    // Clears the last measured position and velocity as well, so nothing measured before the reset
    // is carried on.
    m_Cache = ParameterCache();
    // The next measurement makes the row afresh from what the reset left.
    RemoveSpatialRow();
}

void AudioSource::CheckConsistency()
{
    using namespace AudioSourceCpp;
    Unsettle();
    Super::CheckConsistency();
    // The finite check has to sit inside the clamp, as it does for pitch and doppler below.
    // Priority is an integer and needs only the clamp.
    m_Volume = std::clamp(FiniteOr(m_Volume, kResetVolume), 0.0f, 1.0f);
    m_Priority = std::clamp(m_Priority, 0, kMaxPriority);
    m_Pitch = std::clamp(FiniteOr(m_Pitch, kResetPitch), -kMaxPitch, kMaxPitch);
    m_DopplerLevel = std::clamp(FiniteOr(m_DopplerLevel, kResetDopplerLevel), 0.0f, kMaxDopplerLevel);
    m_MinDistance = FiniteOr(m_MinDistance, kResetMinDistance);
    if (m_MinDistance < 0.0f)
        m_MinDistance = 0.0f;
    // Checked after the minimum, which it is compared with. Here the maximum gives way: a stored
    // minimum of 1 with a maximum of 0.5 keeps the minimum and lifts the maximum to about
    // 1.000001.
    m_MaxDistance = FiniteOr(m_MaxDistance, kResetMaxDistance);
    if (m_MaxDistance < m_MinDistance + kMinDistanceGap)
        m_MaxDistance = m_MinDistance + kMinDistanceGap;

    if (m_RolloffCustomCurve.GetKeyCount() == 0 || HasOneNonFiniteKey(m_RolloffCustomCurve))
        GiveResetRolloffKeys(m_RolloffCustomCurve);
    // Has no effect on a curve that was just given its two Reset keys; it is there for a stored
    // single key.
    ClampSingleKey(m_RolloffCustomCurve, 1.0f);
    GiveDefaultKey(m_PanLevelCustomCurve, kResetSpatialBlend, 1.0f);
    GiveDefaultKey(m_SpreadCustomCurve, kResetSpread, 1.0f);
    // This curve has its own upper limit, slightly above 1, unlike the others.
    GiveDefaultKey(m_ReverbZoneMixCustomCurve, kResetReverbZoneMix, kMaxReverbZoneMix);

    // Old data that was never marked three-dimensional played flat and without the zone send.
    const AudioClip* clip = m_LoadedFromOlderVersion ? GetClip() : nullptr;
    // The clip is looked up only for data from an older version. A blend curve of several keys
    // counts as a deliberate spatial setting and is kept.
    if (clip != nullptr && m_PanLevelCustomCurve.GetKeyCount() == 1 && !clip->GetLegacy3D())
    {
        SetSingleKeyValue(m_PanLevelCustomCurve, 0.0f);
        SetSingleKeyValue(m_ReverbZoneMixCustomCurve, 0.0f);
    }
    // The manager's row has its own copy of the spatial settings, so it is brought up to date
    // after the last repair.
    PushSpatialSettings();
}

AudioSource::~AudioSource()
{
    RemoveSpatialRow();
    QUARN_DELETE(m_AmbisonicData, kMemAudio);
    m_ScheduledNode.RemoveFromList();
    m_SourceNode.RemoveFromList();
    // Each node is a member of the one-shot it points to, so the owner is fetched and the node
    // unlinked before the delete frees both. Taking the front anew each time avoids stepping on
    // from a freed node.
    while (ListNode<OneShot>* node = m_OneShots.Front())
    {
        OneShot* oneShot = node->GetData();
        node->RemoveFromList();
        QUARN_DELETE(oneShot, kMemAudio);
    }
}

void AudioSource::PreDestroyCleanup()
{
    // Comes before ReleaseIfIdle(false), which treats a remaining adopted channel as a reason to
    // stay in the lists.
    StopAdoptedChannels();
    ReleaseIfIdle(false);
    // Unregistration runs on the main thread, the destructor often on the batch-deletion thread: a
    // source still holding a row or a place in a list (a disabled one measured, a busy one) leaves them
    // here, so its destruction reads and writes nothing of the manager.
    LeaveManagerLists();
    Super::PreDestroyCleanup();
}

void AudioSource::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Unsettle();
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    if (GetEnabled() && GetGameObjectPtr() != nullptr && GetGameObject().IsActive())
    {
        // A loaded, created or activated source measures its first velocity from where it is.
        constexpr int32_t kSeedPositionBits = 0x1 | 0x4 | 0x8;
        if (transform != nullptr && (static_cast<int32_t>(mode) & kSeedPositionBits) != 0)
        {
            // Without this, movement would be measured from the position left in the cache, which
            // is (0, 0, 0) on a new source, and the first update would see a jump.
            m_Cache.position = transform->GetPosition();
            // The row keeps a previous position of its own, so it needs the same seed as the
            // cache.
            if (AudioSourceSpatialTable* table = GetOwnSpatialRowTable(GetAudioManager()))
                table->SetPreviousPosition(m_SpatialRow, m_Cache.position);
        }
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
    Unsettle();
    // Passing true ends the one-shots too, so the source's own channels have stopped before the
    // groups are released below.
    Stop(true);
    // The game object's script filters give up their units; the next chain rebuild makes them again.
    if (GameObject* gameObject = GetGameObjectPtr())
        for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
            if (AudioCustomFilter* filter = GetCustomFilterOf(gameObject->GetComponentPtrAtIndex(i), false))
                filter->Cleanup();
    // Only the pointer is dropped; unlike the ambisonic record below, this one is not deleted
    // here.
    m_SpatializerData = nullptr;
    if (m_SpatializerDSP != nullptr)
    {
        QUARN_AUDIO_KIT_CHECK(m_SpatializerDSP->release(), kSourceFile, 1306);
        m_SpatializerDSP = nullptr;
        // The connection is forgotten together with the unit it belonged to, so it is not used
        // after the release.
        m_DspCon = nullptr;
    }
    QUARN_DELETE(m_AmbisonicData, kMemAudio);
    // The destructor deletes this pointer too, so it has to be null after the delete here.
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
    // Also lets a later ReleaseIfIdle pass, as that counts a filled scratch array as busy.
    m_ScratchChannels.clear_dealloc();
    MuteAdoptedChannels();
    // The groups that carried the chain are gone, so new ones have to be filled from the start.
    m_EffectChainDirty = true;
}

void AudioSource::ReleaseIfIdle(bool keepAdopted)
{
    Unsettle();
    // The source counts as busy while it has a main channel, a one-shot or scratch entries.
    // Adopted channels count as well, unless keepAdopted is true.
    if (!m_Channel.IsNull() || !m_OneShots.IsEmpty() || !m_ScratchChannels.empty() ||
        (!m_AdoptedChannels.empty() && !keepAdopted))
        return;
    // Reached only by an idle source, and the flag is set only when the manager virtualizes
    // effects.
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && manager->GetVirtualizeEffects())
        m_EffectsInactive = true;
    LeaveManagerLists();
}

// ---- settings ----

void AudioSource::ApplySettings()
{
    Unsettle();
    // Pushes the stored settings out to the groups and live channels. Routing reads the bypass and
    // listener choices straight from the members, so it can run before the clamps.
    UpdateOutputRouting();
    m_DopplerLevel = std::clamp(m_DopplerLevel, 0.0f, kMaxDopplerLevel);
    // Goes through the setter so that live channels get the pitch. If the setter refuses it for
    // this clip, m_Pitch keeps its value and the channels are not written.
    SetPitch(m_Pitch);
    m_Priority = std::clamp(m_Priority, 0, kMaxPriority);
    // Here the minimum gives way, the reverse of CheckConsistency: a minimum of 10 with a maximum
    // of 3 becomes 3 and 3.
    m_MinDistance = m_MinDistance < 0 ? 0.0f : std::min(m_MinDistance, m_MaxDistance);
    m_MaxDistance = std::max(m_MinDistance, m_MaxDistance);
    m_Pan2D = std::clamp(m_Pan2D, -1.0f, 1.0f);
    m_Volume = std::clamp(m_Volume, 0.0f, 1.0f);
    SetLoop(m_Loop);
    // Last, so that the measurement uses the clamped settings.
    UpdateParameterCache();
}

AudioClip* AudioSource::GetClip() const
{
    return m_AudioClip.Resolve();
}

void AudioSource::SetClip(AudioClip* clip)
{
    Unsettle();
    // A null clip is stored as ID 0, which makes clearing an already empty source a change of
    // nothing.
    const int32_t id = clip != nullptr ? clip->GetInstanceID() : 0;
    if (id == m_AudioClip.GetInstanceID())
        return;
    // The main channel still plays the old clip, so it stops before the swap; the false lets
    // one-shots play on. Setting the same clip again returns earlier and interrupts nothing.
    Stop(false);
    m_AudioClip = PPtr<AudioClip>(id);
}

void AudioSource::SetOutputAudioMixerGroup(int32_t groupInstanceID)
{
    Unsettle();
    if (groupInstanceID == m_OutputAudioMixerGroup.instanceID)
        return;
    // Stored before the routing call, which reads the group from this member.
    m_OutputAudioMixerGroup.instanceID = groupInstanceID;
    m_EffectChainDirty = true;
    UpdateOutputRouting();
}

void AudioSource::SetLoop(bool loop)
{
    Unsettle();
    m_Loop = loop;
    if (!m_Channel.IsNull())
        m_Channel->SetLoop(loop);
    // One-shots are set not to loop whatever the argument is, since a looping one would never
    // finish.
    for (ListNode<OneShot>* node = m_OneShots.Front(); node != nullptr; node = m_OneShots.Next(*node))
        if (SoundChannelInstance* channel = node->GetData()->channel.Get())
            channel->SetLoop(false);
}

void AudioSource::SetVolume(float volume)
{
    Unsettle();
    // No channel is written here; the new value reaches them with the next channel update, which
    // Unsettle keeps from being skipped. Priority and stereo pan work the same way.
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
}

void AudioSource::SetPriority(int32_t priority)
{
    Unsettle();
    m_Priority = std::clamp(priority, 0, kMaxPriority);
}

void AudioSource::SetIgnoreListenerPause(bool ignore)
{
    Unsettle();
    if (ignore == m_IgnoreListenerPause)
        return;
    m_IgnoreListenerPause = ignore;
    // Takes effect at once, so a source that starts ignoring a listener pause in force need not
    // wait for an update.
    ApplyPauseState();
}

void AudioSource::SetIgnoreListenerVolume(bool ignore)
{
    Unsettle();
    if (ignore == m_IgnoreListenerVolume)
        return;
    m_IgnoreListenerVolume = ignore;
    // The choice decides where the output goes, so the groups are attached again and no volume is
    // changed here.
    UpdateOutputRouting();
}

void AudioSource::SetBypassEffects(bool bypass)
{
    Unsettle();
    // Only a real change costs a chain rebuild, while the routing below is refreshed on each call.
    if (bypass != m_BypassEffects)
    {
        m_BypassEffects = bypass;
        m_EffectChainDirty = true;
    }
    UpdateOutputRouting();
}

void AudioSource::SetBypassListenerEffects(bool bypass)
{
    Unsettle();
    if (bypass != m_BypassListenerEffects)
    {
        m_BypassListenerEffects = bypass;
        m_EffectChainDirty = true;
    }
    UpdateOutputRouting();
}

void AudioSource::SetBypassReverbZones(bool bypass)
{
    Unsettle();
    m_BypassReverbZones = bypass;
    // The effect chain is left alone, as this flag is handled by routing only.
    UpdateOutputRouting();
}

void AudioSource::SetPanStereo(float pan)
{
    Unsettle();
    m_Pan2D = std::clamp(pan, -1.0f, 1.0f);
}

float AudioSource::GetSpatialBlend() const
{
    // Reads just the first key, so for a curve over distance this is its starting value and not
    // the blend in force now.
    return AudioSourceCpp::FirstKeyValue(m_PanLevelCustomCurve);
}

void AudioSource::SetSpatialBlend(float blend)
{
    Unsettle();
    // Replaces a blend curve of any length by one constant key, so calling it on a source with a
    // drawn curve discards that curve.
    AudioSourceCpp::SetSingleKey(m_PanLevelCustomCurve, std::clamp(blend, 0.0f, 1.0f));
}

float AudioSource::GetSpread() const
{
    return AudioSourceCpp::FirstKeyValue(m_SpreadCustomCurve) * 360.0f;
}

void AudioSource::SetSpread(float degrees)
{
    Unsettle();
    const float clamped = degrees < 0 ? 0.0f : std::min(degrees, 360.0f);
    // The curve stores spread as a fraction of a full circle: 90 degrees is kept as 0.25, and
    // GetSpread multiplies it back to 90. Negative input becomes 0.
    AudioSourceCpp::SetSingleKey(m_SpreadCustomCurve, clamped / 360.0f);
}

float AudioSource::GetReverbZoneMix() const
{
    return AudioSourceCpp::FirstKeyValue(m_ReverbZoneMixCustomCurve);
}

void AudioSource::SetReverbZoneMix(float mix)
{
    Unsettle();
    AudioSourceCpp::SetSingleKey(m_ReverbZoneMixCustomCurve, std::clamp(mix, 0.0f, AudioSourceCpp::kMaxReverbZoneMix));
}

void AudioSource::SetDopplerLevel(float level)
{
    Unsettle();
    m_DopplerLevel = std::clamp(level, 0.0f, kMaxDopplerLevel);
    // The row in the manager's arrays does not read this member, so each setter of a value it
    // copies has to push.
    PushSpatialSettings();
}

void AudioSource::SetMinDistance(float distance)
{
    Unsettle();
    // Bounded by the present maximum: with a maximum of 500, asking for 600 gives 500. To raise
    // both distances, set the maximum first.
    m_MinDistance = distance < 0 ? 0.0f : std::min(distance, m_MaxDistance);
    PushSpatialSettings();
}

void AudioSource::SetMaxDistance(float distance)
{
    Unsettle();
    // Never falls below the present minimum: with a minimum of 1, asking for 0.5 gives 1. To lower
    // both distances, set the minimum first.
    m_MaxDistance = std::max(distance, m_MinDistance);
    PushSpatialSettings();
}

void AudioSource::SetRolloffMode(int32_t mode)
{
    Unsettle();
    m_RolloffMode = mode;
    PushSpatialSettings();
}

void AudioSource::SetSpatialize(bool spatialize)
{
    Unsettle();
    if (spatialize != m_Spatialize)
        m_EffectChainDirty = true;
    // Stored before SetupGroups runs, so that the groups are set up for the new choice.
    m_Spatialize = spatialize;
    // Acts at once only if the presence of the unit disagrees with the wish and the groups exist.
    // Switching on without groups just leaves the chain dirty for when they are made.
    if ((m_SpatializerDSP != nullptr) != spatialize && m_dryGroup != nullptr)
    {
        m_EffectChainDirty = true;
        SetupGroups();
    }
}

void AudioSource::SetSpatializePostEffects(bool post)
{
    Unsettle();
    if (post != m_SpatializePostEffects)
        m_EffectChainDirty = true;
    m_SpatializePostEffects = post;
    // Without a spatializer unit there is nothing to move, and the dirty flag waits for the next
    // rebuild.
    if (m_SpatializerDSP != nullptr)
        ApplyFilters();
}

// ---- pitch and position ----

AnimationCurve& AudioSource::GetRolloffCustomCurve()
{
    // Unsettle covers only the moment of this call. Code that keeps the reference and edits the
    // curve after a later update has to call the getter again, and the same goes for the three
    // getters below.
    Unsettle();
    return m_RolloffCustomCurve;
}

AnimationCurve& AudioSource::GetPanLevelCustomCurve()
{
    Unsettle();
    return m_PanLevelCustomCurve;
}

AnimationCurve& AudioSource::GetSpreadCustomCurve()
{
    Unsettle();
    return m_SpreadCustomCurve;
}

AnimationCurve& AudioSource::GetReverbZoneMixCustomCurve()
{
    Unsettle();
    return m_ReverbZoneMixCustomCurve;
}

void AudioSource::SetHasScheduledStart(bool scheduled)
{
    m_HasScheduledStartTime = scheduled;
    Unsettle();
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    Unsettle();
}

void AudioSource::SetVelocityUpdateMode(int32_t mode)
{
    m_VelocityUpdateMode = mode;
    Unsettle();
}

void AudioSource::SetPitch(float pitch)
{
    Unsettle();
    // All the refusals come before the first write, so a rejected pitch leaves both the member and
    // the channels as they were.
    QUARN_WARN_RETURN_VOID_IF(std::isinf(pitch), "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
    QUARN_WARN_RETURN_VOID_IF(std::isnan(pitch), "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
    const AudioClip* clip = GetClip();
    // Negative pitch is refused only for a compressed clip that is not decompressed on load. A
    // source without a clip accepts it.
    const bool refusesNegative = clip != nullptr && clip->GetCompressionFormat() != 0 &&
                                 clip->GetLoadType() != SampleClip::kDecompressOnLoad;
    QUARN_WARN_RETURN_VOID_IF(pitch < 0 && refusesNegative,
                              "Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                              "supported for AudioClips which are stored in an uncompressed format or will be "
                              "decompressed at load time.",
                              GetInstanceID());
    m_Pitch = pitch;
    // Reaches the main channel and the one-shots, but not adopted channels. Each channel stores
    // the pitch first, because UpdatePitch takes no argument.
    ForEachOwnChannel([pitch](SoundChannelInstance& channel) {
        channel.m_Pitch = pitch;
        channel.UpdatePitch();
    });
}

float AudioSource::GetTime() const
{
    AudioClip* clip = GetClip();
    // A zero frequency would divide by zero below. Without a main channel the answer is 0, even
    // when SetTime has stored a start sample.
    if (clip == nullptr || clip->GetFrequency() == 0 || m_Channel.IsNull())
        return 0.0f;
    uint32_t position = m_StartSample;
    // The start sample is put back after a failed query, since the call may have written to the
    // variable.
    if (m_Channel->GetPositionPCM(&position) != AudioKit::kResultOk)
        position = m_StartSample;
    // Samples over frequency give seconds of the clip: 66150 at 44100 is 1.5, and pitch plays no
    // part in it.
    return static_cast<float>(position) / static_cast<float>(clip->GetFrequency());
}

void AudioSource::SetTime(float seconds)
{
    Unsettle();
    AudioClip* clip = GetClip();
    if (clip == nullptr)
    {
        // Without a clip there is no frequency to convert with, so the start falls back to the
        // beginning.
        m_StartSample = 0;
        return;
    }
    // The reverse of GetTime, with the fraction of a sample cut off: 1.5 seconds at 44100 is
    // sample 66150. Without a main channel the position is just kept in this member.
    m_StartSample = static_cast<uint32_t>(static_cast<float>(clip->GetFrequency()) * seconds);
    if (!m_Channel.IsNull())
        m_Channel->SetPositionPCM(m_StartSample);
}

// The source's plays: its clip's channel or a script filter played as the sound, one-shots, stop and
// pause, the scheduled start, and channels adopted from elsewhere.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioSourceInternal.h"
#include "Modules/Audio/Public/mixer/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerGlue.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>

// Starts, stops, pauses and schedules a source's sounds, which live in three places: m_Channel for
// the main sound, m_OneShots for overlapping plays, and m_AdoptedChannels for channels made
// elsewhere. A new main play is only prepared here and queued as a ScheduledSource. The manager's
// later call to OnAudioScheduledStart sets any delay from m_PendingTime and applies the pause
// state, whereas one-shots do that at once. Paths that start or adopt a channel run SetupGroups
// before using m_dryGroup. Every method except IsPlaying opens with Unsettle, and the ones that
// drop or mute channels end with ReleaseIfIdle.
void AudioSource::Play(double t)
{
    Unsettle();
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

    // An existing main channel is either resumed or replaced. The resume path returns before t is
    // used, so a requested start time has no effect on a paused channel.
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
        // False leaves running one-shots alone; only the main channel gives way to the new play.
        Stop(false);
    }

    // With no clip, a script filter on the same game object may be the sound instead.
    if (clip == nullptr)
    {
        PlayCustomFilter(*manager, t);
        return;
    }
    m_Channel = clip->CreateChannel(true);
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr)
        return;
    // Counted only once a channel exists, so a failed creation leaves the clip's play count as it
    // was.
    clip->IncrementPlayCount();
    channel->setChannelGroup(m_dryGroup);
    if (clip->GetAmbisonic())
        SetupAmbisonicDecoder(*channel);
    ApplySettings();
    const bool isVirtual = ApplyCachedParameters(*channel);
    UpdateSpatializerData();
    UpdateAmbisonicData();
    // Effects stay inactive only when the channel is virtual and the manager virtualizes effects.
    // If either is false, inactive effects are switched back on.
    if ((!isVirtual || !manager->GetVirtualizeEffects()) && m_EffectsInactive)
    {
        m_EffectsInactive = false;
        SetEffectsActive(true);
    }
    m_UserPaused = false;
    if (m_StartSample != 0)
        channel->SetPositionPCM(m_StartSample);
    // Kept for OnAudioScheduledStart, which treats 0 as no delay and turns any other value into a
    // start tick.
    m_PendingTime = t;
    manager->Register(AudioMemberKind::ScheduledSource, m_ScheduledNode, true);
    if (AudioMixerGroup* group = PPtr<AudioMixerGroup>(m_OutputAudioMixerGroup.instanceID).Resolve())
        if (AudioMixer* mixer = group->m_AudioMixer.Resolve())
            WakeMixerChain(*mixer);
}

// Plays the first filter that yields a DSP unit, with no clip involved. It returns without
// queueing anything if there is no game object, no usable filter or no kit channel.
void AudioSource::PlayCustomFilter(AudioManager& manager, double t)
{
    using AudioSourceCpp::kSourceFile;
    Unsettle();
    if (GetGameObjectPtr() == nullptr)
        return;
    dynamic_array<AudioCustomFilter*> filters(kMemTempAlloc);
    CollectCustomFilters(GetGameObject(), filters);
    AudioCustomFilter* filter = nullptr;
    // The search stops at the first success, so filters after it are not asked to create a unit.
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
    // The third argument starts the channel paused, so nothing is heard before group, volume and
    // pause state are set.
    if (QUARN_AUDIO_KIT_CHECK(manager.GetFMODSystem()->playDSP(AudioKit::kChannelFree, dsp, true, &channel), kSourceFile,
                              1470) != AudioKit::kResultOk ||
        channel == nullptr)
        return;
    // The wrapper has an empty sound handle because the DSP unit is the source of the audio; the
    // kit channel is attached by hand just below.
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

// Keeps both ends of the link in step: the old filter forgets this source before the new one
// learns of it. Null unlinks, as Stop does. Setting the same filter again changes nothing and does
// not mark the effect chain dirty.
void AudioSource::SetCustomFilterLink(AudioCustomFilter* filter)
{
    Unsettle();
    if (filter == m_CustomFilter)
        return;
    if (m_CustomFilter != nullptr)
        m_CustomFilter->SetPlayingSource(nullptr);
    m_CustomFilter = filter;
    if (filter != nullptr)
        filter->SetPlayingSource(this);
    m_EffectChainDirty = true;
}

// Each call makes its own channel and leaves m_Channel in place, so one-shots can overlap each
// other and the main sound. The OneShot record is heap-allocated and held through its list node;
// Stop(true) unlinks and deletes it.
void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    Unsettle();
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
    // The flag and the scale must both be set before UpdateVolume for the scale to count in this
    // update.
    instance->m_ChannelFlags |= SoundChannelInstance::kChannelFlagApplyOneShotVolume;
    instance->m_OneShotVolume = volumeScale;
    instance->UpdateVolume();
    // A one-shot should end by itself, even if its clip is set to loop.
    instance->SetLoop(false);
    if (clip.GetAmbisonic())
        SetupAmbisonicDecoder(*instance);
    instance->setChannelGroup(m_dryGroup);
    if (Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr)
    {
        const AudioKit::Vector position = AudioSourceCpp::Kit(transform->GetPosition());
        // The null velocity leaves that attribute unchanged; only the position is set.
        instance->set3DAttributes(&position, nullptr);
    }
    // Listed before ApplyPauseState below, which reaches the source's channels through
    // ForEachOwnChannel.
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
    // The user pause belongs to the whole source, so a one-shot lifts it for the main channel as
    // well.
    m_UserPaused = false;
    ApplyPauseState();
}

// Ends the main sound and, on request, the one-shots; adopted channels have their own stop.
// Clearing the deferred flag also cancels a play on awake still waiting for a listener.
void AudioSource::Stop(bool stopOneShots)
{
    Unsettle();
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
            // The node is part of the OneShot, so it must leave the list before the record is
            // deleted. This also lets the loop advance to the next front.
            node->RemoveFromList();
            if (SoundChannelInstance* channel = oneShot->channel.Get())
                channel->Stop();
            QUARN_DELETE(oneShot, kMemAudio);
        }
    }
    // Last, so that the idle test sees the channels already dropped.
    ReleaseIfIdle(false);
}

void AudioSource::Pause()
{
    Unsettle();
    m_UserPaused = true;
    ApplyPauseState();
}

// Combines application, listener and user pause into one state for the source's own channels. Only
// the first two record a pause start, so a user pause alone does not move a scheduled start.
// Example: start at tick 96000, listener pause from 48000 to 72000; on resume the delta is 24000
// and the start becomes 120000.
void AudioSource::ApplyPauseState()
{
    Unsettle();
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr)
        return;
    const uint64_t now = manager->GetDSPClock();
    // A flag rather than a zero clock marks the pause: a pause can begin at tick 0.
    const auto recordPauseStart = [&] {
        // Repeated calls during one pause keep the first tick, so the full length is measured on
        // resume.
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
            // Runs once the application and listener pauses are over, even if the user pause still
            // holds the channels.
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

// Queued plays and listed one-shots count unless the user paused the source, while adopted
// channels count regardless. With no main channel, a deferred play on awake counts as playing.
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
    // A failed query or a silent kit channel can still mean a sound waiting to start, which the
    // pending list shows.
    if (channel->isPlaying(&playing) != AudioKit::kResultOk || !playing)
        return channel->m_PendingListNode.IsInList();
    return true;
}

// Needs an existing channel; without one the time is dropped. The time is in seconds on the output
// clock, offset by the paused ticks: at 48000 Hz, 2.5 s with 1000 paused ticks gives tick 121000.
void AudioSource::SetScheduledStartTime(double time)
{
    Unsettle();
    SoundChannelInstance* channel = m_Channel.Get();
    AudioManager* manager = GetAudioManager();
    if (channel == nullptr || manager == nullptr)
        return;
    m_HasScheduledStartTime = true;
    const uint64_t start = manager->GetPausedTicks() +
                           static_cast<uint64_t>(static_cast<double>(manager->GetOutputSampleRate()) * time);
    // The kit takes the 64-bit tick as high and low 32-bit halves.
    channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
}

void AudioSource::ShiftScheduledStart(uint64_t delta, uint64_t now)
{
    Unsettle();
    SoundChannelInstance* channel = m_Channel.Get();
    if (channel == nullptr || !m_HasScheduledStartTime)
        return;
    uint32_t hi = 0, lo = 0;
    channel->getDelay(FMOD_DELAYTYPE_DSPCLOCK_START, &hi, &lo);
    const uint64_t start = ((static_cast<uint64_t>(hi) << 32) | lo) + delta;
    // A shifted start at or before now means the sound had begun before the pause, so its delay is
    // left alone. Example: start 10000 with a pause from 48000 to 72000 gives 34000, which is
    // below 72000.
    if (start > now)
        channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
}

// ---- adopted channels ----

void AudioSource::AdoptChannel(const SoundChannel& channel)
{
    Unsettle();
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
    // The source keeps its own copy of the handle, which can go null later; the methods below
    // either prune such entries or test for them.
    m_AdoptedChannels.push_back(channel);
}

// Silences adopted channels without stopping them, so ReattachAdoptedChannels can bring them back.
void AudioSource::MuteAdoptedChannels()
{
    Unsettle();
    auto dead = std::remove_if(m_AdoptedChannels.begin(), m_AdoptedChannels.end(),
                               [](const SoundChannel& channel) { return channel.IsNull(); });
    // Dead handles go first because the loop dereferences each entry without a null test.
    m_AdoptedChannels.erase(dead, m_AdoptedChannels.end());
    for (SoundChannel& channel : m_AdoptedChannels)
        channel->setMute(true);
    ReleaseIfIdle(true);
}

void AudioSource::ReattachAdoptedChannels()
{
    Unsettle();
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
        // Restores the source's own mute setting rather than simply unmuting, so a muted source
        // stays silent.
        channel->setMute(m_Mute);
    }
    ApplySettings();
    if (AudioManager* manager = GetAudioManager(); manager != nullptr && !m_SourceNode.IsInList())
        manager->Register(AudioMemberKind::Source, m_SourceNode);
}

void AudioSource::StopAdoptedChannels()
{
    Unsettle();
    // Dead handles are skipped here rather than pruned, since the whole list is emptied right
    // after.
    for (SoundChannel& channel : m_AdoptedChannels)
        if (SoundChannelInstance* instance = channel.Get())
            instance->Stop();
    m_AdoptedChannels.clear_dealloc();
    ReleaseIfIdle(false);
}

// The source as one of the audio manager's members: joining and leaving its tables as the source is
// enabled, disabled and played, and the scheduled start its update gives a queued play.
#include "Modules/Audio/Public/AudioSource.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"

void AudioSource::AddToManager()
{
    Unsettle();
    AudioManager* manager = GetAudioManager();
    if (m_PlayOnAwake && ::IsPlaying() && manager != nullptr)
    {
        if (!manager->GetMembers(AudioMemberKind::Listener).IsEmpty())
        {
            m_DeferredPlayOnAwake = false;
            Play(0.0);
        }
        else
        {
            // Without a listener the play waits for the first update, which runs after listeners.
            m_DeferredPlayOnAwake = true;
            if (AudioClip* clip = GetClip())
                clip->LoadAudioData();
            manager->Register(AudioMemberKind::Source, m_SourceNode);
        }
    }
    ReattachAdoptedChannels();
}

void AudioSource::RemoveFromManager()
{
    ReleaseResources();
    LeaveManagerLists();
}

void AudioSource::LeaveManagerLists()
{
    m_ScheduledNode.RemoveFromList();
    m_SourceNode.RemoveFromList();
    RemoveSpatialRow();
}

void AudioSource::OnAudioScheduledStart(AudioManager& manager, uint64_t clock, uint32_t outputRate)
{
    Unsettle();
    SoundChannelInstance* channel = GetMainChannel().Get();
    if (channel == nullptr)
        return;
    if (const double time = GetPendingTime(); time != 0)
    {
        const uint64_t start = AudioManager::ScheduledStartTick(time, outputRate, manager.GetPausedTicks(), clock);
        channel->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, static_cast<uint32_t>(start >> 32), static_cast<uint32_t>(start));
        SetHasScheduledStart(true);
    }
    if (!m_SourceNode.IsInList())
        manager.Register(AudioMemberKind::Source, m_SourceNode);
    ApplyPauseState();
}

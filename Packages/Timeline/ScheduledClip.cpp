/*
 * Switches the playables behind scheduled items on and off and drives their time and, for ordinary
 * clips, their weight in a parent mixer. Evaluating a clip enables it first, then sets weight,
 * time and duration. SetEnabled acts only on a change of play state, so enabling a running clip
 * again does not rewind it to its source offset. An infinite item has no weight and takes the
 * local time unchanged.
 */
#include "Packages/Timeline/ScheduledClip.h"

namespace QuarnEngine::Timeline
{
void ScheduledClip::Ctor(ScriptRuntime::Ref<TrackClip> clip, Playables::Playable clipPlayable,
                         Playables::Playable parentMixer)
{
    Object::Ctor();
    m_Clip = clip;
    m_ClipPlayable = clipPlayable;
    m_ParentMixer = parentMixer;
    m_ClipPlayable.GetHandle().Pause();
}

void ScheduledClip::SetEnabled(bool enabled)
{
    const Playables::PlayableHandle clip = m_ClipPlayable.GetHandle();
    if (enabled)
    {
        if (clip.GetPlayState() == Playables::PlayState::Playing)
            return;
        clip.Play();
        clip.SetTime(m_Clip->get_sourceOffset());
        return;
    }
    if (clip.GetPlayState() == Playables::PlayState::Paused)
        return;
    clip.Pause();
    // A clip switched off leaves no trace in the mix.
    if (m_ParentMixer.GetHandle().IsValid())
        m_ParentMixer.GetHandle().SetInputWeight(clip, 0.0f);
}

void ScheduledClip::EvaluateAt(double localTime, Playables::PlayableFrameData)
{
    SetEnabled(true);
    float weight;
    // Outside the clip the weight is held at an edge: the fade-in value at its start or the
    // fade-out value at its end. Inside, the two fades multiply, so 0.5 and 0.8 give 0.4 where
    // they overlap.
    if (m_Clip->IsBeforeClip(localTime))
        weight = m_Clip->FadeInWeight(static_cast<float>(m_Clip->get_startTime()));
    else if (m_Clip->IsAfterClip(localTime))
        weight = m_Clip->FadeOutWeight(static_cast<float>(m_Clip->get_startTime() + m_Clip->get_length()));
    else
        weight = m_Clip->FadeInWeight(localTime) * m_Clip->FadeOutWeight(localTime);
    const Playables::PlayableHandle clip = m_ClipPlayable.GetHandle();
    if (m_ParentMixer.GetHandle().IsValid())
        m_ParentMixer.GetHandle().SetInputWeight(clip, weight);
    // NaN fails the comparison and leaves the time alone.
    const double clipTime = m_Clip->ToClipTime(localTime);
    if (clipTime >= 0.0)
        clip.SetTime(clipTime);
    clip.SetDuration(m_Clip->get_extendedLength());
}

void ScheduledClip::OnLoopReset()
{
    m_ClipPlayable.GetHandle().SetTime(m_Clip->get_sourceOffset());
}

void ScheduledInfiniteClip::Ctor(Playables::Playable playable)
{
    Object::Ctor();
    m_Playable = playable;
}

void ScheduledInfiniteClip::SetEnabled(bool enabled)
{
    if (enabled)
        m_Playable.GetHandle().Play();
    else
        m_Playable.GetHandle().Pause();
}

void ScheduledInfiniteClip::EvaluateAt(double localTime, Playables::PlayableFrameData)
{
    m_Playable.GetHandle().SetTime(localTime);
}
} // namespace QuarnEngine::Timeline

/*
 * Manages an animation track's data: it makes and fills clips, reports root motion and timing, and
 * upgrades stored data. Having clips or not decides the timing path: with clips the queries go to
 * TrackBase, without them the infinite clip answers. New clips pass through CreateClipFor and
 * AssignAnimation, which set names and length; MakeRecordingClip then overrides some of these. The
 * infinite clip stays stored beside clips, so AnimatesRoot, CollectAnimationClips and GetItemsHash
 * count it in both cases.
 */
#include "Packages/Timeline/AnimationTrack.h"

#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/HashUtility.h"
#include "Packages/Timeline/TimeConstants.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <cmath>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;

namespace
{
constexpr const char* kDefaultRecordingName = "Recorded";
} // namespace

void AnimationTrack::Ctor()
{
    TrackBase::Ctor();
}

void AnimationTrack::set_matchAxes(MatchAxes value)
{
    // The mask is 63, so 72 (64 + 8) is stored as 8, which is RotX.
    m_MatchAxes = static_cast<MatchAxes>(static_cast<int32_t>(value) & static_cast<int32_t>(MatchAxesPresets::All));
}

Ref<System::Array<Playables::PlayableBinding>> AnimationTrack::get_outputs()
{
    auto outputs = System::Array<Playables::PlayableBinding>::New(1);
    (*outputs)[0] = Animations::AnimationBinding::Create(get_name(), this);
    return outputs;
}

bool AnimationTrack::AnimatesRoot()
{
    if (AnimationClipAsset::HasRootTransforms(m_InfiniteClip))
        return true;
    // Clips whose asset is of another type, or has no animation, are passed over.
    for (const Ref<TrackClip>& clip : *get_clips())
        if (Ref<AnimationClipAsset> asset = ScriptRuntime::As<AnimationClipAsset>(clip->get_asset());
            asset && asset->get_hasRootTransforms())
            return true;
    return false;
}

// Appends to the caller's list without clearing it or dropping duplicates: an animation used by
// two clips is added twice. The track's own clips come first, then its infinite clip, then those
// of its sub-tracks, recursively.
void AnimationTrack::CollectAnimationClips(Ref<System::Collections::Generic::List<AnimationClip>> clips)
{
    for (const Ref<TrackClip>& clip : *get_clips())
        if (Ref<AnimationClipAsset> asset = ScriptRuntime::As<AnimationClipAsset>(clip->get_asset());
            asset && asset->get_clip())
            clips->Add(asset->get_clip());
    if (m_InfiniteClip)
        clips->Add(m_InfiniteClip);
    Invalidate();
    for (const Ref<TrackBase>& child : *GetChildTracks())
        if (Ref<AnimationTrack> subTrack = ScriptRuntime::As<AnimationTrack>(child))
            subTrack->CollectAnimationClips(clips);
}

Ref<TrackClip> AnimationTrack::CreateClipFor(Ref<AnimationClip> clip)
{
    if (!clip)
        return nullptr;
    Ref<TrackClip> made = CreateClip(ScriptRuntime::TypeOf<AnimationClipAsset>());
    AssignAnimation(made, clip);
    return made;
}

void AnimationTrack::AssignAnimation(Ref<TrackClip> clip, Ref<AnimationClip> animationClip)
{
    if (!clip || !animationClip)
        return;
    if (animationClip->get_legacy())
        ScriptRuntime::ThrowInvalidOperation("Legacy animation clips are not supported on an animation track.");
    if (Ref<AnimationClipAsset> asset = ScriptRuntime::As<AnimationClipAsset>(clip->get_asset()))
    {
        asset->set_clip(animationClip);
        // This must follow set_clip, which names the asset with its prefix; in the other order the
        // prefixed name would remain.
        asset->set_name(animationClip->get_name());
        const double length = asset->get_duration();
        // An infinite, NaN, too short or too long duration leaves the clip at its current length.
        if (std::isfinite(length) && length >= TrackClip::kMinClipLength && length < TrackClip::kTimeLimit)
            clip->set_length(length);
    }
    // The display name changes even when the clip's asset is not an animation clip asset.
    clip->set_displayName(animationClip->get_name());
}

Ref<AnimationClip> AnimationTrack::NewAnimationClip(Ref<System::String> name)
{
    // A null or empty name becomes the default recording name.
    if (name.IsNull() || name->GetLength() == 0)
        name = System::String::FromUtf8(kDefaultRecordingName);
    return CreationUtilities::CreateAnimationClipForTrack(name, this, false);
}

void AnimationTrack::MakeInfiniteClip(Ref<System::String> name)
{
    if (get_hasClips())
    {
        Debug::LogWarning(System::String::FromUtf8("An animation track with clips has no infinite clip."), this);
        return;
    }
    // Keeps the existing clip, so a second call does not replace what it holds.
    if (m_InfiniteClip)
        return;
    m_InfiniteClip = NewAnimationClip(name);
}

Ref<TrackClip> AnimationTrack::MakeRecordingClip(Ref<System::String> name)
{
    Ref<TrackClip> clip = CreateClipFor(NewAnimationClip(name));
    if (!clip)
        return nullptr;
    // From here on the name and length that AssignAnimation took from the animation clip are
    // replaced, so the recording spans 0 to 1 at first.
    clip->set_displayName(name);
    clip->set_ownsRecording(true);
    clip->set_startTime(0.0);
    clip->set_length(1.0);
    // Assets strip the start offset by default; turning that off keeps the start offset of the
    // recorded motion.
    if (Ref<AnimationClipAsset> asset = ScriptRuntime::As<AnimationClipAsset>(clip->get_asset()))
        asset->set_stripStartOffset(false);
    return clip;
}

void AnimationTrack::ResetOffsets()
{
    m_TrackOffsetPosition = Vector3{};
    m_TrackOffsetEuler = Vector3{};
}

void AnimationTrack::OnUpgradeFrom(int32_t oldVersion)
{
    // The steps add up, oldest first: data of version 0 runs all three, version 2 only the last.
    // The rotation must be converted before the next step, or it would refill the angles that
    // ResetOffsets had cleared.
    if (oldVersion <= 0)
    {
        m_TrackOffsetEuler = m_LegacyRotation.get_eulerAngles();
        m_InfiniteClipOffsetEulerAngles = m_LegacyInfiniteRotation.get_eulerAngles();
    }
    if (oldVersion <= 1)
    {
        m_TrackOffsetMode = TrackOffsetMode::Automatic;
        // Offsets now apply whatever the old flag said, so data that had them switched off gets a
        // zero track offset. The infinite clip's own offset is kept.
        if (!m_LegacyApplyOffsets)
            ResetOffsets();
    }
    if (oldVersion <= 2)
        m_InfiniteClip = TakeLegacyAnimationClip();
}

void AnimationTrack::OnCreateClip(Ref<TrackClip> clip)
{
    // Sub-tracks compile as further layers of one mixer, so with Hold a sub-track's pose would go
    // on affecting the result outside its clips.
    const ExtrapolationMode mode = get_isSubTrack() ? ExtrapolationMode::Off : ExtrapolationMode::Hold;
    clip->set_beforeMode(mode);
    clip->set_afterMode(mode);
}

int32_t AnimationTrack::GetItemsHash()
{
    // Mixing in the infinite clip lets a swap of that clip change the hash even when no track clip
    // changed; no clip counts as 0.
    const int32_t infiniteHash = m_InfiniteClip ? m_InfiniteClip->GetHashCode() : 0;
    return HashUtility::HashCombine(infiniteHash, TrackBase::GetItemsHash());
}

// The span: the infinite clip in whole frames, or up to the latest notification.
void AnimationTrack::GetEvaluationTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration)
{
    if (get_hasClips())
    {
        TrackBase::GetEvaluationTime(start, duration);
        return;
    }
    start = 0.0;
    // The later end wins: with a clip of length 2 and a last notification at 5, the duration is 5.
    duration = std::max(NotificationTime(), TimeConstants::GetAnimationClipLength(m_InfiniteClip));
}

// The infinite clip plays for as long as a clip may last.
void AnimationTrack::GetSequenceTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration)
{
    if (get_hasClips())
    {
        TrackBase::GetSequenceTime(start, duration);
        return;
    }
    start = 0.0;
    duration = TrackClip::kTimeLimit;
}

bool AnimationTrack::CanCompileClips()
{
    if (get_isMuted())
        return false;
    // Emptiness matters only without clips; a track with clips compiles even if their animations
    // are empty.
    return get_hasClips() || (m_InfiniteClip && !m_InfiniteClip->get_empty());
}
} // namespace QuarnEngine::Timeline

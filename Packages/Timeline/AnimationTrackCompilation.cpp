// The run-time half of the animation track: the track and its animation sub-tracks become one layer
// mixer (one layer per track: a mixer of its clips, or of its infinite clip), track offsets become
// offset playables, a motion-X-to-delta playable tops it where root motion needs one, and the root
// offset mode every clip is built with is chosen from the track's settings and the bound animator.
#include "Packages/Timeline/AnimationTrack.h"
#include "Packages/Timeline/NotificationScheduler.h"

#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Animation/RuntimeAnimatorController.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Director/PlayableDirector.h"

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using LayerList = System::Collections::Generic::List<AnimationTrack>;

Playables::Playable AnimationTrack::CreateClipGraph(Playables::PlayableGraph graph, Ref<GameObject> go,
                                                    IntervalIndex& tree)
{
    return CompileAnimationTrack(graph, go, tree);
}

// Builds one mixer input for each track that has something to compile. The list fixes the
// numbering: an entry's place is both its mixer input and its mask index, with this track first
// when it takes part. A child that cannot compile gets no place, so there are no gaps: with
// nothing on this track and two usable sub-tracks, the mixer has two inputs and the first
// sub-track is input 0.
Playables::Playable AnimationTrack::CompileAnimationTrack(Playables::PlayableGraph graph, Ref<GameObject> owner,
                                                          IntervalIndex& tree)
{
    if (get_isSubTrack())
        ScriptRuntime::ThrowInvalidOperation("An animation sub-track compiles only through its parent track.");
    Ref<LayerList> layers = ScriptRuntime::New<LayerList>();
    if (CanCompileClips())
        layers->Add(this);
    // This track's answer counts even when it adds no layer of its own.
    bool animatesRoot = AnimatesRoot();
    Invalidate();
    for (const Ref<TrackBase>& child : *GetChildTracks())
    {
        Ref<AnimationTrack> subTrack = ScriptRuntime::As<AnimationTrack>(child);
        if (!subTrack || !subTrack->CanCompileClips())
            continue;
        animatesRoot = animatesRoot || subTrack->AnimatesRoot();
        layers->Add(subTrack);
    }

    // Chosen only after the loop, because a single root-animating track decides it, and every
    // layer is then compiled with the same mode.
    const RootOffsetMode mode = ChooseRootOffsetMode(owner, animatesRoot);
    const Playables::Playable layerMixer = CreateLayerMixer(graph, owner, layers->Count());
    const Playables::PlayableHandle mixerHandle = layerMixer.GetHandle();
    for (int32_t i = 0; i < layers->Count(); ++i)
    {
        const Ref<AnimationTrack>& layer = (*layers)[i];
        // Clips take precedence: a track that has clips compiles those and leaves its infinite
        // clip out.
        const bool clipMode = layer->get_hasClips();
        const Playables::Playable source = clipMode ? CompileClipMixer(graph, layer, owner, tree, mode)
                                                    : layer->CompileInfiniteClip(graph, owner, tree, mode);
        graph.Connect(source.GetHandle(), 0, mixerHandle, i);
        // Clip layers get their weights each frame from the clips that play on them.
        mixerHandle.SetInputWeightFromIndex(i, clipMode ? 0.0f : 1.0f);
        if (layer->get_useBodyMask() && layer->get_bodyMask())
            Animations::AnimationLayerMixerPlayable::op_Explicit(layerMixer)
                .SetLayerMaskFromAvatarMask(static_cast<uint32_t>(i), layer->get_bodyMask());
    }
    if (!NeedsDeltaPlayable(mode, owner))
        return layerMixer;
    // Sits above the finished layer mixer, so it works on the blended motion of all layers and
    // replaces the mixer as the returned root.
    Animations::AnimationMotionXToDeltaPlayable delta = Animations::AnimationMotionXToDeltaPlayable::Create(graph);
    delta.SetAbsoluteMotion(IsAbsoluteMode(mode));
    return AnimationClipAsset::ChainOnto(graph, layerMixer, Animations::AnimationMotionXToDeltaPlayable::op_Implicit(delta));
}

// The mixer gets one input per clip, in the order of the clip array. A clip without a playable
// asset, or whose playable comes back invalid, leaves its input unconnected instead of shifting
// the later ones: of three clips with the second unusable, inputs 0 and 2 are connected and 1
// stays empty.
Playables::Playable AnimationTrack::CompileClipMixer(Playables::PlayableGraph graph, Ref<AnimationTrack> track,
                                                     Ref<GameObject> owner, IntervalIndex& tree, RootOffsetMode mode)
{
    Ref<System::Array<TrackClip>> clips = track->get_clips();
    const Playables::Playable mixer = Animations::AnimationMixerPlayable::op_Implicit(
        Animations::AnimationMixerPlayable::Create(graph, clips->Length(), false));
    for (int32_t i = 0; i < clips->Length(); ++i)
    {
        const Ref<TrackClip>& clip = (*clips)[i];
        if (!ScriptRuntime::Is<Playables::PlayableAsset>(clip->get_asset()))
            continue;
        // The mode has to be on the asset before the next step makes the playable from it. Other
        // kinds of playable asset are built without one.
        if (Ref<AnimationClipAsset> asset = ScriptRuntime::As<AnimationClipAsset>(clip->get_asset()))
            asset->set_rootOffsetMode(mode);
        const Playables::Playable source = track->CreateClipPlayable(graph, owner, clip);
        if (!source.GetHandle().IsValid())
            continue;
        source.GetHandle().SetDuration(clip->get_length());
        // The interval tree entry ties the clip to its playable and this mixer, so that the clip's
        // weight can be set while it plays.
        tree.Add(ScriptRuntime::New<ScheduledClip>(clip, source, mixer));
        graph.Connect(source.GetHandle(), 0, mixer.GetHandle(), i);
        // Silent until the clip's schedule entry gives it a weight; otherwise clips that are not
        // playing would blend in.
        mixer.GetHandle().SetInputWeightFromIndex(i, 0.0f);
    }
    return AddTrackOffset(graph, mixer, owner, mode);
}

// Wraps the infinite clip in a mixer with a single input. AnimationWeightPropagator collects links
// only for mixer nodes, so this gives the layer a link just as a clip mixer would. Without an
// infinite clip the result is the null playable.
Playables::Playable AnimationTrack::CompileInfiniteClip(Playables::PlayableGraph graph, Ref<GameObject> owner,
                                                        IntervalIndex& tree, RootOffsetMode mode)
{
    if (!m_InfiniteClip)
        return Playables::Playable::get_Null();
    const Playables::Playable mixer =
        Animations::AnimationMixerPlayable::op_Implicit(Animations::AnimationMixerPlayable::Create(graph, 1, false));
    const Playables::Playable chain = AnimationClipAsset::CreateClipPlayable(
        graph, m_InfiniteClip, false, mode, m_InfiniteFootIK, ClipLoopMode::Never, m_InfiniteOffsetPosition,
        m_InfiniteClipOffsetEulerAngles);
    // If no clip playable could be made, the empty mixer is still returned and nothing is
    // scheduled.
    if (chain.GetHandle().IsValid())
    {
        tree.Add(ScriptRuntime::New<ScheduledInfiniteClip>(chain));
        AnimationClipAsset::ChainOnto(graph, chain, mixer);
    }
    return AddTrackOffset(graph, mixer, owner, mode);
}

// Puts the track's position and rotation offset above the playable, or hands the playable back
// unchanged. The two scene modes of play mode get no offset, but their editing counterparts do, so
// the same track compiles to a different graph outside play mode.
Playables::Playable AnimationTrack::AddTrackOffset(Playables::PlayableGraph graph, Playables::Playable playable,
                                                   Ref<GameObject>, RootOffsetMode mode)
{
    if (mode == RootOffsetMode::Off || mode == RootOffsetMode::Scene || mode == RootOffsetMode::AutoScene ||
        !AnimatesRoot())
        return playable;
    return AnimationClipAsset::ChainOnto(
        graph, playable,
        Animations::AnimationOffsetPlayable::op_Implicit(Animations::AnimationOffsetPlayable::Create(
            graph, m_TrackOffsetPosition, Quaternion::Euler(m_TrackOffsetEuler), 1)));
}

// An explicit track setting wins; Automatic leaves the switch and lets the bound animator decide.
// For example, Automatic with an animator that has a controller gives AutoScene in play mode and
// AutoSceneEditing outside it, while without a controller it gives AutoTransform in both.
RootOffsetMode AnimationTrack::ChooseRootOffsetMode(Ref<GameObject> owner, bool animatesRoot)
{
    if (!animatesRoot)
        return RootOffsetMode::Off;
    const bool playing = Application::get_isPlaying();
    switch (m_TrackOffsetMode)
    {
    case TrackOffsetMode::TransformOffsets:
        return RootOffsetMode::Transform;
    case TrackOffsetMode::SceneOffsets:
        return playing ? RootOffsetMode::Scene : RootOffsetMode::SceneEditing;
    case TrackOffsetMode::Automatic:
        break;
    }
    if (!BoundAnimatorHasController(owner))
        return RootOffsetMode::AutoTransform;
    return playing ? RootOffsetMode::AutoScene : RootOffsetMode::AutoSceneEditing;
}

bool AnimationTrack::NeedsDeltaPlayable(RootOffsetMode mode, Ref<GameObject> owner)
{
    if (mode == RootOffsetMode::Off)
        return false;
    // AutoScene is the one mode where the animator decides: with no animator bound, or one without
    // root motion, the layer mixer stays the root.
    if (mode != RootOffsetMode::AutoScene)
        return true;
    Ref<Animator> animator = FindBoundAnimator(NotificationBuilder::DirectorOf(owner));
    return animator && animator->get_hasRootMotion();
}

// The editing variants count as absolute. AnimationWeightPropagator::Evaluate reads this flag back
// from the delta playable to choose how it fades outside play mode.
bool AnimationTrack::IsAbsoluteMode(RootOffsetMode mode)
{
    return mode != RootOffsetMode::Scene && mode != RootOffsetMode::AutoScene;
}

Ref<Animator> AnimationTrack::FindBoundAnimator(Ref<Playables::PlayableDirector> director)
{
    if (!director)
        return nullptr;
    // Bindings are stored under the parent track, so a sub-track looks up its owner's binding
    // instead of its own.
    Ref<QuarnEngine::Object> key = this;
    if (get_isSubTrack())
        key = get_owner();
    Ref<QuarnEngine::Object> binding = director->GetGenericBinding(key);
    if (!binding)
        return nullptr;
    if (Ref<Animator> animator = ScriptRuntime::As<Animator>(binding))
        return animator;
    // A bound game object is searched for an animator and may have none. Any other bound type
    // yields null.
    if (binding->GetType().Get() == ScriptRuntime::TypeOf<GameObject>().Get())
        return ScriptRuntime::Cast<GameObject>(binding.Get())->GetComponent<Animator>();
    return nullptr;
}

// A missing director, binding or animator counts as no controller, which leads
// ChooseRootOffsetMode to AutoTransform.
bool AnimationTrack::BoundAnimatorHasController(Ref<GameObject> owner)
{
    Ref<Animator> animator = FindBoundAnimator(NotificationBuilder::DirectorOf(owner));
    return animator && animator->get_runtimeAnimatorController();
}

Playables::Playable AnimationTrack::CreateLayerMixer(Playables::PlayableGraph graph, Ref<GameObject>, int32_t count)
{
    return Animations::AnimationLayerMixerPlayable::op_Implicit(
        Animations::AnimationLayerMixerPlayable::Create(graph, count));
}
} // namespace QuarnEngine::Timeline

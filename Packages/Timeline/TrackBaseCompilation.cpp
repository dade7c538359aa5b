// The run-time half of the track base: whether a track compiles, and the playable sub-graph it builds
// into a timeline's graph with every clip scheduled in the root playable's interval index.
#include "Packages/Timeline/NotificationScheduler.h"
#include "Packages/Timeline/TrackBase.h"
#include "Packages/Timeline/TrackGroup.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;

namespace
{
Playables::Playable AsPlayable(Playables::PlayableHandle handle)
{
    Playables::Playable playable{};
    playable.Ctor(handle);
    return playable;
}
} // namespace

bool TrackBase::IsCompilable()
{
    // Tested before the children, so a group returns false even when a child of it would compile.
    if (ScriptRuntime::TypeOf<TrackGroup>()->IsAssignableFrom(GetType()))
        return false;
    if (!get_isMutedInHierarchy() && (CanCompileClips() || CanCompileNotifications()))
        return true;
    // A muted or empty parent still compiles for its children.
    for (const Ref<TrackBase>& child : *GetChildTracks())
        if (child && child->IsCompilable())
            return true;
    return false;
}

// Ignores muting and markers, unlike IsCompilable, because it only decides whether a mixer is
// built. A track whose content lies only in its children therefore still gets one, with no inputs
// of its own in the base implementation.
bool TrackBase::CanCompileClipsRecursive()
{
    if (CanCompileClips())
        return true;
    for (const Ref<TrackBase>& child : *GetChildTracks())
        if (child && child->CanCompileClipsRecursive())
            return true;
    return false;
}

Playables::Playable TrackBase::CreatePlayableGraph(Playables::PlayableGraph graph, Ref<GameObject> go,
                                                   IntervalIndex& tree, Playables::Playable timelinePlayable)
{
    // Brings the span and the clips' extrapolation windows up to date before any clip is
    // scheduled.
    UpdateDuration();
    Playables::Playable mixer = Playables::Playable::get_Null();
    if (CanCompileClipsRecursive())
        mixer = CreateClipGraph(graph, go, tree);
    // Runs after the mixer exists, because the notification playable takes the mixer as its input.
    const Playables::Playable notifications = CreateNotificationsPlayable(graph, mixer, go, timelinePlayable);
    if (!mixer.GetHandle().IsValid() && !notifications.GetHandle().IsValid())
    {
        Debug::LogError(System::String::FromUtf8("Track " + get_name()->ToUtf8() + " of type " +
                                                 GetType()->get_Name()->ToUtf8() + " produced no playable."));
        // The caller still receives a playable made by the graph, not the null one. This path
        // returns before the curves are scheduled.
        return AsPlayable(graph.CreatePlayableHandle());
    }
    // With notifications the outer node is returned, and the mixer hangs beneath it; otherwise the
    // mixer itself is the track's output.
    const Playables::Playable result = CanCompileNotifications() ? notifications : mixer;
    ConfigureParameterCurves(tree, go, result);
    return result;
}

Playables::Playable TrackBase::CreateClipGraph(Playables::PlayableGraph graph, Ref<GameObject> go, IntervalIndex& tree)
{
    return CompileClips(graph, go, &tree);
}

Playables::Playable TrackBase::CreateTrackMixer(Playables::PlayableGraph graph, Ref<GameObject>, int32_t inputCount)
{
    const Playables::PlayableHandle mixer = graph.CreatePlayableHandle();
    // The inputs must exist before CompileClips connects clips to them by index.
    if (mixer.IsValid())
        mixer.SetInputCount(inputCount);
    return AsPlayable(mixer);
}

Playables::Playable TrackBase::CompileClips(Playables::PlayableGraph graph, Ref<GameObject> go, IntervalIndex* tree)
{
    if (tree == nullptr)
        ScriptRuntime::ThrowArgument("A track compiles into an interval index.", "tree");
    if (go.IsNull())
        ScriptRuntime::ThrowArgument("A track compiles for a game object.", "go");
    Ref<System::Array<TrackClip>> clips = get_clips();
    // The mixer gets one input per clip, counted before it is known which clips yield a playable,
    // so that input i belongs to clip i.
    const Playables::Playable mixer = CreateTrackMixer(graph, go, clips->Length());
    for (int32_t i = 0; i < clips->Length(); ++i)
    {
        const Ref<TrackClip>& clip = (*clips)[i];
        const Playables::Playable source = CreateClipPlayable(graph, go, clip);
        // A clip without a playable leaves its input unconnected and is not scheduled. If the
        // second of three clips has none, inputs 0 and 2 are used and input 1 stays empty.
        if (!source.GetHandle().IsValid())
            continue;
        source.GetHandle().SetDuration(clip->get_length());
        Ref<ScheduledClip> item = ScriptRuntime::New<ScheduledClip>(clip, source, mixer);
        tree->Add(item);
        graph.Connect(source.GetHandle(), 0, mixer.GetHandle(), i);
        // Each clip starts at weight 0 and so adds nothing to the mix until its weight is raised.
        mixer.GetHandle().SetInputWeightFromIndex(i, 0.0f);
    }
    return mixer;
}

Playables::Playable TrackBase::CreateClipPlayable(Playables::PlayableGraph graph, Ref<GameObject> go,
                                                  Ref<TrackClip> clip)
{
    if (!graph.IsValid())
        ScriptRuntime::ThrowArgument("The graph is not valid.", "graph");
    if (clip.IsNull())
        ScriptRuntime::ThrowArgumentNull("clip");
    // The cast gives null for a missing asset as well as for one that is not a playable asset, and
    // both end in the null playable.
    Ref<Playables::PlayableAsset> asset = ScriptRuntime::As<Playables::PlayableAsset>(clip->get_asset());
    if (!asset)
        return Playables::Playable::get_Null();
    const Playables::Playable handle = asset->CreatePlayable(graph, go);
    if (handle.GetHandle().IsValid())
    {
        // Speed is set before the event is raised, so listeners see the clip's playable already
        // configured. An invalid playable raises no event.
        handle.GetHandle().SetSpeed(clip->get_speed());
        if (s_ClipPlayableCreated)
            s_ClipPlayableCreated->Invoke(clip, go, handle);
    }
    return handle;
}

Playables::Playable TrackBase::CreateNotificationsPlayable(Playables::PlayableGraph graph,
                                                           Playables::Playable mixerPlayable, Ref<GameObject> go,
                                                           Playables::Playable timelinePlayable)
{
    // When called from CreatePlayableGraph this normally finds the hash unchanged and does no
    // more; it matters for callers that come here directly.
    UpdateDuration();
    Playables::Playable notifications = Playables::Playable::get_Null();
    if (get_supportsNotifications())
        notifications = NotificationBuilder::CreateNotificationsPlayable(graph, m_MarkerList->GetMarkers(), go);
    const Playables::PlayableHandle handle = notifications.GetHandle();
    // The null playable has no script instance to configure, so it is returned before the cast
    // below.
    if (!handle.IsValid())
        return notifications;
    ScriptRuntime::Cast<NotificationScheduler>(handle.GetScriptInstance().Get())->SetTimeSource(timelinePlayable);
    // The mixer passes through at full weight. Without a mixer, as on a track with markers only,
    // the notification playable stands alone with no input connected here.
    if (mixerPlayable.GetHandle().IsValid())
    {
        handle.SetInputCount(1);
        graph.Connect(mixerPlayable.GetHandle(), 0, handle, 0);
        handle.SetInputWeightFromIndex(0, 1.0f);
    }
    return notifications;
}

void TrackBase::ConfigureParameterCurves(IntervalIndex& tree, Ref<GameObject> go, Playables::Playable playable)
{
    // Returning here also skips the event, so trackPlayableCreated is raised only for tracks that
    // have curves.
    if (!get_hasCurves())
        return;
    // The curves are scheduled against the track's output playable, in the same index as the
    // clips.
    tree.Add(ScriptRuntime::New<ScheduledInfiniteClip>(playable));
    if (s_TrackPlayableCreated)
        s_TrackPlayableCreated->Invoke(this, go, playable);
}
} // namespace QuarnEngine::Timeline

/*
 * Compiles tracks into playables once, then drives their clips frame by frame. Create makes an
 * empty root and hands it to Compile, which resets the caches and walks the tracks; each track is
 * given the interval tree while its playable is built, and two parallel lists remember which
 * playable belongs to which track. Evaluate is the other half: it queries that tree and tells the
 * items that have left from those still active by a one-bit stamp. It does nothing until Compile
 * has run, because one of its lists is created there.
 */
#include "Packages/Timeline/SequencePlayable.h"

#include "Packages/Timeline/AnimationTrack.h"
#include "Packages/Timeline/AnimationWeightPropagator.h"
#include "Packages/Timeline/NotificationScheduler.h"
#include "Packages/Timeline/SequenceAsset.h"
#include "ScriptAPI/Audio/AudioPlayables.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <algorithm>
#include <string>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ItemList = System::Collections::Generic::List<ScheduledItem>;
using TrackList = System::Collections::Generic::List<TrackBase>;
using PlayableList = System::Collections::Generic::List<Playables::Playable>;

namespace
{
// A track of this name stands for the root itself.
constexpr const char* kRootTrackName = "root";
// Items per track the two per-frame lists have room for before they grow.
constexpr int32_t kItemsPerTrack = 3;

} // namespace

// The list for the current frame's items is left null here, and Evaluate takes that null as not
// compiled yet. m_ActiveClips does exist from the start, so ActiveItemCount works before Compile.
void SequencePlayable::Ctor()
{
    m_IntervalTree = std::make_shared<IntervalIndex>();
    m_ActiveClips = ScriptRuntime::New<ItemList>();
    m_EvaluateCallbacks = ScriptRuntime::New<System::Collections::Generic::List<SequenceEvaluateCallback>>();
    m_PlayableCacheTracks = ScriptRuntime::New<TrackList>();
    m_PlayableCachePlayables = ScriptRuntime::New<PlayableList>();
    PlayableBehaviour::Ctor();
}

Playables::Playable SequencePlayable::Create(Playables::PlayableGraph graph, Ref<TrackArray> tracks,
                                             Ref<GameObject> go, bool autoRebalance, bool createOutputs)
{
    if (tracks.IsNull())
        ScriptRuntime::ThrowArgumentNull("tracks");
    if (go.IsNull())
        ScriptRuntime::ThrowArgumentNull("go");
    Playables::ScriptPlayable<SequencePlayable> playable = Playables::ScriptPlayable<SequencePlayable>::Create(graph, 0);
    // An output entering through input k evaluates only track k's branch.
    playable.GetHandle().SetTraversalMode(Playables::PlayableTraversalMode::Passthrough);
    if (Ref<SequencePlayable> behaviour = playable.GetBehaviour(); behaviour)
        behaviour->Compile(graph, playable, tracks, go, autoRebalance, createOutputs);
    return playable;
}

void SequencePlayable::Compile(Playables::PlayableGraph graph, Playables::Playable timelinePlayable,
                               Ref<TrackArray> tracks, Ref<GameObject> go, bool, bool createOutputs)
{
    if (tracks.IsNull())
        ScriptRuntime::ThrowArgumentNull("tracks");
    if (go.IsNull())
        ScriptRuntime::ThrowArgumentNull("go");
    Ref<TrackList> outputTrackList = ScriptRuntime::New<TrackList>(tracks->Length());
    for (const Ref<TrackBase>& track : *tracks)
        outputTrackList->Add(track);
    // Four tracks give room for 12 items. More than that may be active at once, but the lists then
    // grow during a frame.
    const int32_t capacity = outputTrackList->Count() * kItemsPerTrack;
    m_CurrentListOfActiveClips = ScriptRuntime::New<ItemList>(capacity);
    m_ActiveClips = ScriptRuntime::New<ItemList>(capacity);
    m_EvaluateCallbacks->Clear();
    // Emptying the cache matters on a second Compile: a track still listed would be skipped and
    // keep its playable from the earlier run.
    m_PlayableCacheTracks->Clear();
    m_PlayableCachePlayables->Clear();
    CompileTrackList(graph, timelinePlayable, outputTrackList, go, createOutputs);
}

Playables::Playable SequencePlayable::PlayableOf(const Ref<TrackBase>& track)
{
    const int32_t index = m_PlayableCacheTracks->IndexOf(track);
    return index < 0 ? Playables::Playable::get_Null() : (*m_PlayableCachePlayables)[index];
}

void SequencePlayable::CompileTrackList(Playables::PlayableGraph graph, Playables::Playable timelinePlayable,
                                        Ref<TrackList> tracks, Ref<GameObject> go, bool createOutputs)
{
    for (const Ref<TrackBase>& track : *tracks)
    {
        // A track may already be in the cache because an earlier track in the list had it as
        // parent, and building it twice would connect it twice.
        if (!track->IsCompilable() || m_PlayableCacheTracks->Contains(track))
            continue;
        track->SortClips();
        CreateTrackPlayable(graph, timelinePlayable, track, go, createOutputs);
    }
}

Playables::Playable SequencePlayable::CreateTrackPlayable(Playables::PlayableGraph graph,
                                                          Playables::Playable timelinePlayable, Ref<TrackBase> track,
                                                          Ref<GameObject> go, bool createOutputs)
{
    // Returning the root here means that the child of a track that does not compile hangs directly
    // from the root.
    if (!track->IsCompilable())
        return timelinePlayable;
    if (const int32_t cached = m_PlayableCacheTracks->IndexOf(track); cached >= 0)
        return (*m_PlayableCachePlayables)[cached];
    if (track->get_name() && track->get_name()->ToUtf8() == kRootTrackName)
        return timelinePlayable;

    // Parents first, so that a child always finds its parent's playable.
    Playables::Playable parent = timelinePlayable;
    // An owner that is not a track makes the cast null and leaves the root as parent. The
    // recursion ends there, or at an ancestor that is cached, not compilable or named as the root.
    if (Ref<TrackBase> parentTrack = ScriptRuntime::As<TrackBase>(track->get_owner()); parentTrack)
        parent = CreateTrackPlayable(graph, timelinePlayable, parentTrack, go, createOutputs);
    const Playables::Playable playable =
        track->CreatePlayableGraph(graph, go, *m_IntervalTree, timelinePlayable);
    if (!playable.GetHandle().IsValid())
        ScriptRuntime::ThrowInvalidOperation(track->get_name()->ToUtf8() + "(" + track->GetType()->get_Name()->ToUtf8() +
                                             ") did not produce a valid playable.");
    const Playables::PlayableHandle parentHandle = parent.GetHandle();
    if (parentHandle.IsValid() && playable.GetHandle().IsValid())
    {
        // The new input is appended: a parent with 2 inputs grows to 3 and the track takes port 2.
        // The track's outputs store that number, so ports must not be reordered later.
        const int32_t port = parentHandle.GetInputCount();
        parentHandle.SetInputCount(port + 1);
        const bool connected = graph.Connect(playable.GetHandle(), 0, parentHandle, port);
        parentHandle.SetInputWeightFromIndex(port, 1.0f);
        if (connected && createOutputs)
            CreateTrackOutput(graph, track, go, parent, parentHandle.GetInputCount() - 1);
    }
    // Both lists must grow together, since a track's index in the first is used to read the
    // second.
    m_PlayableCacheTracks->Add(track);
    m_PlayableCachePlayables->Add(playable);
    return playable;
}

// Sources the outputs from the parent playable and the track's port on it, not from the track's
// own playable. That pairs with the root's passthrough mode.
void SequencePlayable::CreateTrackOutput(Playables::PlayableGraph graph, Ref<TrackBase> track, Ref<GameObject> go,
                                         Playables::Playable playable, int32_t port)
{
    if (track->get_isSubTrack())
        return;
    Ref<SequenceAsset> sequence = track->get_sequence();
    const bool isMarkerTrack = sequence && sequence->get_markerTrack().Get() == track.Get();
    // Null where the audio module is not loaded.
    Ref<System::Type> audioOutputType = ScriptRuntime::TypeOf<Audio::AudioPlayableOutput>();
    Ref<System::Type> animationOutputType = ScriptRuntime::TypeOf<Animations::AnimationPlayableOutput>();
    const bool isAnimationTrack = ScriptRuntime::Is<AnimationTrack>(track);
    for (const Playables::PlayableBinding& binding : *track->get_outputs())
    {
        const Playables::PlayableOutputHandle output = binding.CreateOutput(graph).GetHandle();
        output.SetReferenceObject(binding.get_sourceObject());
        output.SetSourcePlayable(playable.GetHandle());
        output.SetSourceOutputPort(port);
        output.SetWeight(1.0f);
        if (isAnimationTrack && output.IsValid() && animationOutputType &&
            output.GetPlayableOutputType().Get() == animationOutputType.Get())
        {
            Animations::AnimationPlayableOutput animation{};
            animation.Ctor(output);
            m_EvaluateCallbacks->Add(ScriptRuntime::New<AnimationWeightPropagator>(animation));
        }
        if (output.IsValid() && audioOutputType &&
            output.GetPlayableOutputType().Get() == audioOutputType.Get())
        {
            Audio::AudioPlayableOutput audio{};
            audio.Ctor(output);
            audio.SetEvaluateOnSeek(!muteAudioScrubbing);
        }
        if (!isMarkerTrack)
            continue;
        // Only the marker track's outputs get this far. They carry the director as user data and
        // notify the owner's components that implement the receiver interface.
        output.SetUserData(NotificationBuilder::DirectorOf(go));
        for (const Ref<Component>& component : *go->GetComponents(ScriptRuntime::TypeOf<Component>()))
            if (Ref<Playables::INotificationReceiver> receiver =
                    ScriptRuntime::As<Playables::INotificationReceiver>(component);
                receiver)
                output.AddNotificationReceiver(receiver);
    }
}

void SequencePlayable::PrepareFrame(Playables::Playable playable, Playables::PlayableFrameData info)
{
    Evaluate(playable, info);
}

void SequencePlayable::Evaluate(Playables::Playable playable, Playables::PlayableFrameData frameData)
{
    if (!m_IntervalTree || m_CurrentListOfActiveClips.IsNull())
        return;
    const Playables::PlayableHandle handle = playable.GetHandle();
    const double localTime = handle.GetTime();
    // The bit flips between 0 and 1 on every evaluation. If it becomes 1, the items found now are
    // stamped 1, and one that was active before but still holds 0 has left its interval. No search
    // through the lists is needed.
    m_ActiveBit = m_ActiveBit == 0 ? 1 : 0;
    m_CurrentListOfActiveClips->Clear();
    m_IntervalTree->CollectAt(TickTime::GetNearestTick(localTime), *m_CurrentListOfActiveClips);
    const bool looped = frameData.get_flagBit2();
    for (const Ref<ScheduledItem>& item : *m_CurrentListOfActiveClips)
    {
        item->set_intervalBit(m_ActiveBit);
        if (looped)
            item->OnLoopReset();
    }

    // Items that left their interval get a last evaluation at their end (or now, when that comes first).
    const double duration = handle.GetDuration();
    for (const Ref<ScheduledItem>& item : *m_ActiveClips)
    {
        if (item->get_intervalBit() == m_ActiveBit)
            continue;
        const double end = TickTime::FromTicks(item->get_rangeEnd()).ToSeconds();
        // For an item ending at 2.0, a step to 2.3 evaluates it at 2.0, and a jump back to 0.5
        // evaluates it at 0.5. After a loop the local time has already wrapped, so the end is used
        // instead, capped by the duration: an end of 5 in a timeline of 4 gives 4.
        item->EvaluateAt(looped ? std::min(end, duration) : std::min(localTime, end), frameData);
        item->SetEnabled(false);
    }

    // Rebuilt only after the leaving items were handled, since the loop above still needs the
    // previous frame's content.
    m_ActiveClips->Clear();
    for (const Ref<ScheduledItem>& item : *m_CurrentListOfActiveClips)
    {
        item->EvaluateAt(localTime, frameData);
        m_ActiveClips->Add(item);
    }

    // Callbacks run after all the items, so that the weight propagator sees the clip weights set
    // for this frame.
    const int32_t count = m_EvaluateCallbacks->Count();
    for (int32_t i = 0; i < count; ++i)
        (*m_EvaluateCallbacks)[i]->Evaluate();
}
} // namespace QuarnEngine::Timeline

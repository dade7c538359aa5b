/*
 * Keeps the track tree of a timeline, answers queries over it and turns it into playables. The
 * root objects and the marker track are the source; the root, flattened and output lists are
 * caches built on demand, each from the one before, so code that changes the tree must call
 * Invalidate, which drops all three. Output tracks feed the bindings, property gathering and
 * CreatePlayable, while the item-based duration comes from the flattened list. Creation runs from
 * CreateTrack through AllocateTrack into a parent or the root list; deletion works from children
 * and clips up to the track itself.
 */
#include "Packages/Timeline/SequenceAsset.h"

#include "Packages/Timeline/CreationUtilities.h"
#include "Packages/Timeline/SequencePlayable.h"
#include "Packages/Timeline/TrackGroup.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <string>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;
using ScriptableList = System::Collections::Generic::List<ScriptableObject>;
using TrackList = System::Collections::Generic::List<TrackBase>;

void SequenceAsset::Ctor()
{
    m_EditorOptions = ScriptRuntime::New<SequenceEditorOptions>();
    Playables::PlayableAsset::Ctor();
}

void SequenceAsset::Awake()
{
    AdoptRootTracks();
}

void SequenceAsset::OnEnable()
{
    AdoptRootTracks();
}

// Safe to repeat, as Awake and OnEnable both call it: a list is made only when there is none, and
// setting the owner again changes nothing. Entries that are missing or not tracks are skipped.
void SequenceAsset::AdoptRootTracks()
{
    if (m_RootTrackObjects.IsNull())
        m_RootTrackObjects = ScriptRuntime::New<ScriptableList>();
    for (int32_t i = m_RootTrackObjects->Count() - 1; i >= 0; --i)
        if (Ref<TrackBase> track = ScriptRuntime::As<TrackBase>((*m_RootTrackObjects)[i]); track)
            track->set_owner(this);
}

double SequenceAsset::get_duration()
{
    if (m_LengthMode == SequenceLengthMode::Fixed)
        return m_FixedLength;
    return CalculateItemsDuration();
}

double SequenceAsset::CalculateItemsDuration()
{
    TickTime latest = TickTime::FromTicks(0);
    for (const Ref<TrackBase>& track : *GetFlattenedTracks())
        if (track && !track->get_isMuted())
            latest = TickTime::Max(latest, TickTime::FromSeconds(track->get_endTime()));
    // Scheduled ranges are half-open, so the end tick itself is already outside the last clip;
    // stopping one tick earlier stays inside it. A latest end at tick 100 gives the time of tick
    // 99, and a timeline without unmuted content gives 0.
    return latest.get_ticks() <= 0 ? 0.0 : latest.OneTickBefore().ToSeconds();
}

double SequenceAsset::get_fixedLength()
{
    const TickTime stored = TickTime::FromSeconds(m_FixedLength);
    // Reads one tick less than the stored length, as the item-based duration does, and never goes
    // below 0. In fixed mode get_duration returns m_FixedLength itself, without this step.
    return stored.get_ticks() <= 0 ? 0.0 : stored.OneTickBefore().ToSeconds();
}

void SequenceAsset::set_fixedLength(double value)
{
    // Negative values become 0. NaN does too, because std::max returns its first argument when the
    // comparison fails, so the argument order matters.
    m_FixedLength = std::max(0.0, value);
}

Ref<MarkerOnlyTrack> SequenceAsset::get_markerTrack()
{
    return m_MarkerTrack;
}

int32_t SequenceAsset::get_rootTrackCount()
{
    // Called for its side effect: it fills m_RootTracksCache, which the next line dereferences.
    GetRootTracks();
    return m_RootTracksCache->Count();
}

Ref<TrackBase> SequenceAsset::GetRootTrack(int32_t index)
{
    GetRootTracks();
    if (index < 0 || index >= m_RootTracksCache->Count())
        ScriptRuntime::ThrowArgumentOutOfRange("index");
    return (*m_RootTracksCache)[index];
}

Ref<System::Array<TrackBase>> SequenceAsset::GetRootTracks()
{
    if (m_RootTracksCache.IsNull())
    {
        if (m_RootTrackObjects.IsNull())
            m_RootTracksCache = ScriptRuntime::New<TrackList>();
        else
        {
            m_RootTracksCache = ScriptRuntime::New<TrackList>(m_RootTrackObjects->Count());
            // CreateMarkerTrack does not put the marker track among the root objects, so it is
            // added here. It comes first, which makes it root index 0 and shifts the other tracks
            // by one.
            if (m_MarkerTrack)
                m_RootTracksCache->Add(m_MarkerTrack);
            for (const Ref<ScriptableObject>& item : *m_RootTrackObjects)
                if (Ref<TrackBase> track = ScriptRuntime::As<TrackBase>(item); track)
                    m_RootTracksCache->Add(track);
        }
    }
    // ToArray makes a new array each time, so callers cannot change the cached list through it.
    return m_RootTracksCache->ToArray();
}

void SequenceAsset::AddSubTracksRecursive(const Ref<TrackBase>& track, const Ref<TrackList>& into)
{
    if (!track)
        return;
    Ref<TrackList> children = track->GetChildTracks();
    // All direct children are added before any of them is descended into. If A holds B and C, B
    // holds D, D holds F and C holds E, the result for A is B, C, D, F, E, which is not strictly
    // level by level.
    for (const Ref<TrackBase>& child : *children)
        if (child)
            into->Add(child);
    for (const Ref<TrackBase>& child : *children)
        AddSubTracksRecursive(child, into);
}

Ref<TrackList> SequenceAsset::GetFlattenedTracks()
{
    if (m_FlattenedTracksCache.IsNull())
    {
        const int32_t roots = m_RootTrackObjects.IsNull() ? 0 : m_RootTrackObjects->Count();
        Ref<TrackList> flattened = ScriptRuntime::New<TrackList>(roots * 2);
        Ref<System::Array<TrackBase>> rootTracks = GetRootTracks();
        for (const Ref<TrackBase>& track : *rootTracks)
            if (track)
                flattened->Add(track);
        for (const Ref<TrackBase>& track : *rootTracks)
            AddSubTracksRecursive(track, flattened);
        m_FlattenedTracksCache = flattened;
    }
    // Unlike GetRootTracks, this hands out the cached list itself. Callers must only read it,
    // since a change would show up in later duration and output queries.
    return m_FlattenedTracksCache;
}

int32_t SequenceAsset::get_outputTrackCount()
{
    return GetOutputTracks()->Length();
}

Ref<TrackBase> SequenceAsset::GetOutputTrack(int32_t index)
{
    Ref<System::Array<TrackBase>> outputs = GetOutputTracks();
    if (index < 0 || index >= outputs->Length())
        ScriptRuntime::ThrowIndexOutOfRange();
    return (*outputs)[index];
}

Ref<System::Array<TrackBase>> SequenceAsset::GetOutputTracks()
{
    if (m_OutputTracksCache.IsNull())
    {
        Ref<TrackList> outputs = ScriptRuntime::New<TrackList>();
        for (const Ref<TrackBase>& track : *GetFlattenedTracks())
            if (track && track->GetClass() != TrackGroup::StaticClass() && !track->get_isSubTrack())
                outputs->Add(track);
        m_OutputTracksCache = outputs->ToArray();
    }
    return m_OutputTracksCache;
}

void SequenceAsset::GatherProperties(Ref<Playables::PlayableDirector> director, Ref<PropertyCollector> driver)
{
    for (const Ref<TrackBase>& track : *GetOutputTracks())
        track->GatherProperties(director, driver);
}

ClipCapabilities SequenceAsset::get_clipCaps()
{
    // Starting from All, each clip on the root tracks can only take capabilities away, so one
    // remains only if all these clips have it. Without clips the result is All.
    ClipCapabilities caps = ClipCapabilities::All;
    for (const Ref<TrackBase>& track : *GetRootTracks())
        for (const Ref<TrackClip>& clip : *track->get_clips())
            caps = caps & clip->get_clipCaps();
    return caps;
}

Ref<System::Array<Playables::PlayableBinding>> SequenceAsset::get_outputs()
{
    Ref<System::Collections::Generic::List<Playables::PlayableBinding>> bindings =
        ScriptRuntime::New<System::Collections::Generic::List<Playables::PlayableBinding>>();
    for (const Ref<TrackBase>& track : *GetOutputTracks())
        for (const Playables::PlayableBinding& binding : *track->get_outputs())
            bindings->Add(binding);
    return bindings->ToArray();
}

Playables::Playable SequenceAsset::CreatePlayable(Playables::PlayableGraph graph, Ref<GameObject> owner)
{
    // Outputs only into a graph of its own: a timeline built into a graph that holds playables makes none.
    const bool createOutputs = graph.GetPlayableCount() == 0;
    Ref<System::Array<TrackBase>> tracks = GetOutputTracks();
    const Playables::Playable playable = SequencePlayable::Create(graph, tracks, owner, false, createOutputs);
    if (!playable.GetHandle().IsValid())
        return Playables::Playable::get_Null();
    playable.GetHandle().SetPropagateSetTime(true);
    return playable;
}

void SequenceAsset::CreateMarkerTrack()
{
    if (m_MarkerTrack)
        return;
    m_MarkerTrack =
        ScriptRuntime::As<MarkerOnlyTrack>(ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<MarkerOnlyTrack>()));
    if (!m_MarkerTrack)
        return;
    m_MarkerTrack->set_owner(this);
    m_MarkerTrack->set_name(SCRIPT_STR("Markers"));
    // The marker track is part of the root list, so a list cached earlier would go on without it.
    Invalidate();
}

void SequenceAsset::ThrowIfForeignParent(const Ref<TrackBase>& parent)
{
    // A null parent means the root level and passes.
    if (parent && TrackBase::GetSequence(parent).Get() != this)
        ScriptRuntime::ThrowInvalidOperation("The parent track belongs to another timeline.");
}

Ref<TrackBase> SequenceAsset::CreateTrack(Ref<System::Type> type, Ref<TrackBase> parent, Ref<System::String> name)
{
    ThrowIfForeignParent(parent);
    if (type.IsNull() || !ScriptRuntime::TypeOf<TrackBase>()->IsAssignableFrom(type))
        ScriptRuntime::ThrowInvalidOperation("Only track types can be created as tracks.");
    if (parent && !CreationUtilities::ValidateParentTrack(parent, type))
        ScriptRuntime::ThrowInvalidOperation("A track of type " + parent->GetType()->get_Name()->ToUtf8() +
                                             " cannot hold a child track of type " + type->get_Name()->ToUtf8() + ".");
    Ref<System::String> wanted = name;
    if (wanted.IsNull() || wanted->GetLength() == 0)
        wanted = type->get_Name();
    // Root tracks are compared with the root list directly. Child tracks come as a list of
    // TrackBase, so they are copied into a list of the element type the name helper takes.
    Ref<ScriptableList> siblings = parent ? ScriptRuntime::New<ScriptableList>() : m_RootTrackObjects;
    if (parent)
        for (const Ref<TrackBase>& child : *parent->GetChildTracks())
            siblings->Add(child);
    // The name is chosen before the new track joins its siblings, so it cannot clash with itself.
    Ref<System::String> unique = CreationUtilities::GenerateUniqueActorName(siblings, wanted);
    Ref<TrackBase> track = AllocateTrack(parent, unique, type);
    if (track)
        track->set_name(unique);
    return track;
}

Ref<TrackBase> SequenceAsset::AllocateTrack(Ref<TrackBase> trackAssetParent, Ref<System::String> trackName,
                                            Ref<System::Type> trackType)
{
    // These checks repeat those of CreateTrack, so this method does not rely on its caller having
    // made them.
    ThrowIfForeignParent(trackAssetParent);
    if (trackType.IsNull() || !ScriptRuntime::TypeOf<TrackBase>()->IsAssignableFrom(trackType))
        ScriptRuntime::ThrowInvalidOperation("Only track types can be created as tracks.");
    Ref<ScriptableObject> made = ScriptableObject::CreateInstance(trackType);
    Ref<TrackBase> track = ScriptRuntime::Cast<TrackBase>(made);
    if (!track)
        return nullptr;
    track->set_name(trackName);
    if (trackAssetParent)
        trackAssetParent->AddChild(track);
    else
        AddTrackInternal(track);
    return track;
}

void SequenceAsset::AddTrackInternal(Ref<TrackBase> track)
{
    if (m_RootTrackObjects.IsNull())
        m_RootTrackObjects = ScriptRuntime::New<ScriptableList>();
    m_RootTrackObjects->Add(track);
    track->set_owner(this);
    Invalidate();
}

// Unlinks a track without destroying it. A child is not in the root list, so it is its parent that
// drops it; a root track is owned by the sequence, so the cast of its owner to a track gives null
// and the last step is skipped.
void SequenceAsset::RemoveTrack(Ref<TrackBase> track)
{
    if (track.IsNull())
        return;
    if (!m_RootTrackObjects.IsNull())
        m_RootTrackObjects->Remove(track);
    Invalidate();
    if (Ref<TrackBase> parent = ScriptRuntime::As<TrackBase>(track->get_owner()); parent)
        parent->RemoveSubTrack(track);
}

void SequenceAsset::MoveLastTrackBefore(Ref<TrackBase> asset)
{
    // Root order carries over into the cached lists, so a true result has to drop them.
    if (CreationUtilities::MoveLastBefore(m_RootTrackObjects, asset))
        Invalidate();
}

bool SequenceAsset::DeleteClip(Ref<TrackClip> clip)
{
    if (clip.IsNull() || !clip->get_track())
        return false;
    Ref<TrackBase> track = clip->get_track();
    if (TrackBase::GetSequence(track).Get() != this)
    {
        Debug::LogError(SCRIPT_STR("Cannot delete a clip of a track that belongs to another timeline."));
        return false;
    }
    CreationUtilities::DestroySubAsset(clip->get_parameterCurves());
    if (Ref<QuarnEngine::Object> asset = clip->get_asset(); asset)
    {
        DeleteRecordedAnimation(clip);
        CreationUtilities::DestroySubAsset(asset);
    }
    track->RemoveClip(clip);
    // Runs after the removal, so the times of the remaining clips are worked out without the
    // deleted one.
    track->ComputeExtrapolationTimes();
    return true;
}

bool SequenceAsset::DeleteTrack(Ref<TrackBase> track)
{
    if (TrackBase::GetSequence(track).Get() != this)
        return false;
    track->Invalidate();
    // Each nested call takes a child out of this track's list, so the loop walks a copy. Children
    // go first, while this track is still linked to the sequence, because every nested call
    // repeats the ownership check above.
    Ref<System::Array<TrackBase>> children = track->GetChildTracks()->ToArray();
    for (const Ref<TrackBase>& child : *children)
        DeleteTrack(child);
    DeleteRecordedAnimation(track);
    Ref<System::Array<TrackClip>> clips = track->get_clips();
    // DeleteClip removes clips from the track during the loop, so the loop runs over an array of
    // its own.
    Ref<System::Array<TrackClip>> copy = System::Array<TrackClip>::New(clips->Length());
    std::copy(clips->Data(), clips->Data() + clips->Length(), copy->Data());
    for (const Ref<TrackClip>& clip : *copy)
        DeleteClip(clip);
    // Unlinking comes before destruction, because RemoveTrack still reads the owner of the track.
    RemoveTrack(track);
    CreationUtilities::DestroySubAsset(track);
    return true;
}

void SequenceAsset::DeleteRecordedAnimation(Ref<TrackBase> track)
{
    if (track.IsNull())
        return;
    // The only recorded animation a track kind of this package holds: its parameter curves.
    CreationUtilities::DestroySubAsset(track->get_curves());
}

void SequenceAsset::DeleteRecordedAnimation(Ref<TrackClip> clip)
{
    if (clip.IsNull())
        return;
    CreationUtilities::DestroySubAsset(clip->get_parameterCurves());
    // The recorded clip of an animation clip asset belongs to the animation tracks' own deletion.
}

void SequenceAsset::Invalidate()
{
    m_RootTracksCache = nullptr;
    m_OutputTracksCache = nullptr;
    m_FlattenedTracksCache = nullptr;
}

void SequenceAsset::OnBeforeSerialize()
{
    // Saving stamps the current format version, whatever version was loaded.
    m_FormatVersion = kFormatVersion;
}

void SequenceAsset::OnAfterDeserialize()
{
    // Lists cached before loading may hold tracks that the loaded data no longer contains.
    Invalidate();
}

void SequenceAsset::OnValidate()
{
    // The field is written directly, so the limit is applied again here; the options object may be
    // absent.
    if (m_EditorOptions)
        m_EditorOptions->m_FrameRate = SequenceEditorOptions::Clamp(m_EditorOptions->m_FrameRate);
}
} // namespace QuarnEngine::Timeline

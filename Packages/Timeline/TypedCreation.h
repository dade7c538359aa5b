#pragma once
// Typed forms of the timeline's creation by type: each creates through the operation by type with T and
// hands the result back as T (null stays null). A track or marker of another class raises
// InvalidCastException; the creation's own errors pass through. Main thread.
#include "Packages/Timeline/SequenceAsset.h"
#include "Packages/Timeline/TrackBase.h"

namespace QuarnEngine::Timeline
{
template <class T>
ScriptRuntime::Ref<T> CreateTrackAs(SequenceAsset& timeline, ScriptRuntime::Ref<TrackBase> parent,
                                    ScriptRuntime::Ref<System::String> name)
{
    return ScriptRuntime::Cast<T>(timeline.CreateTrack(ScriptRuntime::TypeOf<T>(), parent, name));
}

template <class T> ScriptRuntime::Ref<T> CreateMarkerAs(TrackBase& track, double time)
{
    return ScriptRuntime::Cast<T>(track.CreateMarker(ScriptRuntime::TypeOf<T>(), time));
}

// T is a playable-asset class; the clip record comes back as it is.
template <class T> ScriptRuntime::Ref<TrackClip> CreateClipAs(TrackBase& track)
{
    return track.CreateClip(ScriptRuntime::TypeOf<T>());
}
} // namespace QuarnEngine::Timeline

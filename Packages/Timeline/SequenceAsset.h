#pragma once
// The root of a timeline: a playable asset that a director plays. It owns the root tracks and an
// optional marker track, the length settings (computed from the clips, or fixed) and the editing options,
// keeps three caches of its track tree (root, flattened, output tracks) dropped together by Invalidate,
// and offers the operations that create, reorder and delete tracks and clips. Main thread.
#include "Packages/Timeline/MarkerOnlyTrack.h"
#include "Packages/Timeline/SequenceEditorOptions.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/SerializationAttributes.h"

#include <cstdint>

namespace QuarnEngine::Timeline
{

enum class SequenceLengthMode : int32_t
{
    FromClips = 0,
    Fixed = 1,
};

class SequenceAsset final : public Playables::PlayableAsset, public ISerializationCallbackReceiver
{
    SCRIPT_CLASS(SequenceAsset, Playables::PlayableAsset)

public:
    static constexpr int32_t kFormatVersion = 0;

    // The editing options, then the playable asset's construction.
    void Ctor();

    // Fixed mode: the stored fixed length; else one tick short of the latest end of an unmuted track.
    double get_duration() override;
    // One tick short of the stored length (0 for none); setting stores at least 0.
    double get_fixedLength();
    void set_fixedLength(double value);
    SequenceLengthMode get_lengthMode() { return m_LengthMode; }
    void set_lengthMode(SequenceLengthMode value) { m_LengthMode = value; }
    ScriptRuntime::Ref<SequenceEditorOptions> get_editorOptions() { return m_EditorOptions; }
    ScriptRuntime::Ref<MarkerOnlyTrack> get_markerTrack();
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> get_trackObjects()
    {
        return m_RootTrackObjects;
    }

    int32_t get_rootTrackCount();
    // ArgumentOutOfRangeException at or beyond the count.
    ScriptRuntime::Ref<TrackBase> GetRootTrack(int32_t index);
    ScriptRuntime::Ref<System::Array<TrackBase>> GetRootTracks();
    int32_t get_outputTrackCount();
    // IndexOutOfRangeException for a bad index.
    ScriptRuntime::Ref<TrackBase> GetOutputTrack(int32_t index);
    ScriptRuntime::Ref<System::Array<TrackBase>> GetOutputTracks();
    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> GetFlattenedTracks();
    ClipCapabilities get_clipCaps();
    // Every output track's bindings, in output-track order.
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;
    // The root playable over the output tracks, with the tracks' outputs when the graph was empty.
    Playables::Playable CreatePlayable(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> owner) override;
    // Each output track, in output-track order, names what it animates to the collector.
    void GatherProperties(ScriptRuntime::Ref<Playables::PlayableDirector> director,
                          ScriptRuntime::Ref<PropertyCollector> driver);

    void CreateMarkerTrack();
    ScriptRuntime::Ref<TrackBase> CreateTrack(ScriptRuntime::Ref<System::Type> type,
                                              ScriptRuntime::Ref<TrackBase> parent,
                                              ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<TrackBase> AllocateTrack(ScriptRuntime::Ref<TrackBase> trackAssetParent,
                                                ScriptRuntime::Ref<System::String> trackName,
                                                ScriptRuntime::Ref<System::Type> trackType);
    void AddTrackInternal(ScriptRuntime::Ref<TrackBase> track);
    void RemoveTrack(ScriptRuntime::Ref<TrackBase> track);
    bool DeleteTrack(ScriptRuntime::Ref<TrackBase> track);
    bool DeleteClip(ScriptRuntime::Ref<TrackClip> clip);
    void MoveLastTrackBefore(ScriptRuntime::Ref<TrackBase> asset);
    void DeleteRecordedAnimation(ScriptRuntime::Ref<TrackBase> track);
    void DeleteRecordedAnimation(ScriptRuntime::Ref<TrackClip> clip);
    void Invalidate();

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    // The frame rate back in range after an edit.
    void OnValidate();

    SCRIPT_HIDDEN int32_t StoredFormatVersion() const { return m_FormatVersion; }
    SCRIPT_HIDDEN double StoredFixedLength() const { return m_FixedLength; }

private:
    // The root object list exists and each root track has this asset as its parent.
    void Awake();
    void OnEnable();
    void AdoptRootTracks();
    double CalculateItemsDuration();
    void AddSubTracksRecursive(const ScriptRuntime::Ref<TrackBase>& track,
                               const ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>>& into);
    void ThrowIfForeignParent(const ScriptRuntime::Ref<TrackBase>& parent);

    SCRIPT_ATTR(SerializeField) int32_t m_FormatVersion = 0;
    SCRIPT_ATTR(SerializeField)
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> m_RootTrackObjects;
    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(FormerlySerializedAs("m_HackDuration")) double m_FixedLength = 0.0;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<SequenceEditorOptions> m_EditorOptions;
    SCRIPT_ATTR(SerializeField) SequenceLengthMode m_LengthMode = SequenceLengthMode::FromClips;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<MarkerOnlyTrack> m_MarkerTrack;

    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> m_RootTracksCache;
    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> m_FlattenedTracksCache;
    ScriptRuntime::Ref<System::Array<TrackBase>> m_OutputTracksCache;
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::SequenceLengthMode)

#pragma once
// The base of every timeline track: a playable asset saved inside its timeline asset that holds clips,
// child tracks and markers. It finds its owner and its timeline, answers mute and lock through its
// parents, keeps a cached clip array and its time span (recomputed when a hash of its items changes),
// runs its save and load hooks, and offers the operations that create, validate, reorder and delete its
// clips, children and markers. Track kinds override the virtual hooks. Main thread, except the
// subscription to the two static events.
#include "Packages/Timeline/BindingTypeAttribute.h"
#include "Packages/Timeline/MarkerList.h"
#include "Packages/Timeline/PropertyCollector.h"
#include "Packages/Timeline/ScheduledClip.h"
#include "Packages/Timeline/TickTime.h"
#include "Packages/Timeline/TrackClip.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "StandIns/ScriptRuntime/ScriptEvent.h"

#include <cstdint>

namespace QuarnEngine
{
class GameObject;
} // namespace QuarnEngine

namespace QuarnEngine::Playables
{
class PlayableDirector;
} // namespace QuarnEngine::Playables

namespace QuarnEngine::Timeline
{
class SequenceAsset;

using ClipPlayableCreated =
    System::Action<ScriptRuntime::Ref<TrackClip>, ScriptRuntime::Ref<GameObject>, Playables::Playable>;
using TrackPlayableCreated =
    System::Action<ScriptRuntime::Ref<TrackBase>, ScriptRuntime::Ref<GameObject>, Playables::Playable>;

class TrackBase : public Playables::PlayableAsset, public ISerializationCallbackReceiver
{
    SCRIPT_CLASS(TrackBase, Playables::PlayableAsset)

public:
    static constexpr int32_t kFormatVersion = 3;

    // An empty text field, clip list and marker list, then the playable asset's construction.
    void Ctor();

    bool get_isMuted() { return m_IsMuted; }
    void set_isMuted(bool value) { m_IsMuted = value; }
    ScriptRuntime::Ref<Playables::PlayableAsset> get_owner() { return m_Owner; }
    void set_owner(ScriptRuntime::Ref<Playables::PlayableAsset> value) { m_Owner = value; }
    // The same array until the clip list changes through the track's own operations.
    ScriptRuntime::Ref<System::Array<TrackClip>> get_clips();
    ScriptRuntime::Ref<System::Array<TrackClip>> GetClips() { return get_clips(); }
    double get_startTime();
    double get_endTime();
    double get_length();
    // Muted itself, or under a muted group (the climb passes unmuted groups and stops at a non-track).
    bool get_isMutedInHierarchy();
    // The first timeline up the parent chain; null when the chain breaks first.
    static ScriptRuntime::Ref<SequenceAsset> GetSequence(ScriptRuntime::Ref<TrackBase> track);
    ScriptRuntime::Ref<SequenceAsset> get_sequence();
    // The parent is a track of exactly this track's type.
    bool get_isSubTrack();
    bool get_isEmpty();
    bool get_locked() { return m_IsLocked; }
    void set_locked(bool value) { m_IsLocked = value; }
    bool get_lockedInHierarchy();
    ScriptRuntime::Ref<System::String> get_customPlayableTypename() { return m_CustomPlayableFullTypename; }
    void set_customPlayableTypename(ScriptRuntime::Ref<System::String> value) { m_CustomPlayableFullTypename = value; }
    ScriptRuntime::Ref<AnimationClip> get_curves() { return m_ParameterCurves; }
    void set_curves(ScriptRuntime::Ref<AnimationClip> value) { m_ParameterCurves = value; }
    bool get_hasCurves();

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;

    SCRIPT_STATIC_EVENT_ON(clipPlayableCreated, s_ClipPlayableCreated, ClipPlayableCreated)
    SCRIPT_STATIC_EVENT_ON(trackPlayableCreated, s_TrackPlayableCreated, TrackPlayableCreated)

    // A track is built through its timeline's playable, never as a plain asset: the null playable.
    Playables::Playable CreatePlayable(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> owner) override;
    // One binding named after the track, keyed by it, of the target type its BindingTypeAttribute names.
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;

    // The span and the clips' extrapolation windows, recomputed when the items hash changed.
    void UpdateDuration();
    // The clips' extrapolation windows from their neighbours' places.
    void ComputeExtrapolationTimes();
    int32_t GetItemCountSignature();
    // The track's binding type is a game object or a component (looked up once, then kept).
    bool get_supportsNotifications();
    bool CanCompileNotifications();

    // Compilation into a timeline's graph. A group never compiles; another track does when it has
    // content and is not muted in its hierarchy, or when a child track compiles.
    bool IsCompilable();
    bool CanCompileClipsRecursive();
    // The mixer (or the notification playable above it), scheduling every clip in the index.
    SCRIPT_HIDDEN Playables::Playable CreatePlayableGraph(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> go,
                                                          IntervalIndex& tree, Playables::Playable timelinePlayable);
    SCRIPT_HIDDEN Playables::Playable CompileClips(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> go,
                                                   IntervalIndex* tree);
    Playables::Playable CreateNotificationsPlayable(Playables::PlayableGraph graph, Playables::Playable mixerPlayable,
                                                    ScriptRuntime::Ref<GameObject> go,
                                                    Playables::Playable timelinePlayable);
    SCRIPT_HIDDEN void ConfigureParameterCurves(IntervalIndex& tree, ScriptRuntime::Ref<GameObject> go,
                                                Playables::Playable playable);
    // The clip asset's playable at the clip's speed; the null playable for an asset that makes none.
    Playables::Playable CreateClipPlayable(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> go,
                                           ScriptRuntime::Ref<TrackClip> clip);

    // Clips.
    ScriptRuntime::Ref<TrackClip> CreateDefaultClip();
    ScriptRuntime::Ref<TrackClip> CreateClip(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<TrackClip> CreateAndAddNewClipOfType(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<TrackClip> CreateClipOfType(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<TrackClip> CreateClipFromPlayableAsset(ScriptRuntime::Ref<QuarnEngine::Object> asset);
    ScriptRuntime::Ref<TrackClip> CreateClipFromAsset(ScriptRuntime::Ref<ScriptableObject> asset);
    ScriptRuntime::Ref<TrackClip> CreateNewClipContainerInternal();
    void AddClip(ScriptRuntime::Ref<TrackClip> clip);
    bool RemoveClip(ScriptRuntime::Ref<TrackClip> clip);
    void ClearClipsInternal();
    void SortClips();
    void MarkClipsUnsorted() { m_ClipsSorted = false; }
    bool IsClipTypeAllowed(ScriptRuntime::Ref<System::Type> type);

    // Children.
    void AddChild(ScriptRuntime::Ref<TrackBase> child);
    bool RemoveSubTrack(ScriptRuntime::Ref<TrackBase> child);
    void ClearSubTracksInternal();
    void MoveLastChildBefore(ScriptRuntime::Ref<TrackBase> child);
    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> GetChildTracks();
    // Drops the child-track list and the owning timeline's track caches.
    void Invalidate();

    // Markers.
    ScriptRuntime::Ref<TrackMarker> CreateMarker(ScriptRuntime::Ref<System::Type> type, double time);
    bool DeleteMarker(ScriptRuntime::Ref<TrackMarker> marker);
    bool DeleteMarkerObject(ScriptRuntime::Ref<ScriptableObject> marker);
    ScriptRuntime::Ref<System::Array<ScriptableObject>> GetMarkers();
    int32_t GetMarkerCount();
    ScriptRuntime::Ref<TrackMarker> GetMarker(int32_t index);
    ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> GetMarkerObjects();
    void AddMarker(ScriptRuntime::Ref<ScriptableObject> marker);
    void ClearMarkers();
    bool get_hasNotifications();

    // Makes the track's own parameter-curves clip when it has none (a null or empty name: a default).
    void CreateCurves(ScriptRuntime::Ref<System::String> curvesClipName);

    // The director's binding of this track as a game object (a bound component gives its game object);
    // null for a null director, no binding or a binding of another kind.
    ScriptRuntime::Ref<GameObject> GetBoundGameObject(ScriptRuntime::Ref<Playables::PlayableDirector> director);
    // Names to the collector the properties the track's parameter curves, its clips' parameter curves and
    // assets, and its child tracks animate, under its bound game object while it has one.
    virtual void GatherProperties(ScriptRuntime::Ref<Playables::PlayableDirector> director,
                                  ScriptRuntime::Ref<PropertyCollector> collector);

    // Test hooks: the stored version and the legacy clip, as stored.
    SCRIPT_HIDDEN int32_t StoredFormatVersion() const { return m_FormatVersion; }
    SCRIPT_HIDDEN void SetStoredFormatVersionForTests(int32_t version) { m_FormatVersion = version; }
    SCRIPT_HIDDEN ScriptRuntime::Ref<AnimationClip> LegacyAnimationClip() { return m_LegacyAnimationClip; }
    SCRIPT_HIDDEN void SetLegacyAnimationClipForTests(ScriptRuntime::Ref<AnimationClip> clip)
    {
        m_LegacyAnimationClip = clip;
    }

protected:
    virtual void OnBeforeTrackSave() {}
    virtual void OnAfterTrackLoad() {}
    virtual void OnUpgradeFrom(int32_t oldVersion) { (void)oldVersion; }
    // Runs before a loaded track is used: the engine enables every scriptable object after loading.
    virtual void OnEnable();
    virtual void OnCreateClip(ScriptRuntime::Ref<TrackClip> clip) { (void)clip; }
    virtual int32_t GetItemsHash();
    virtual void GetSequenceTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration);
    virtual void GetEvaluationTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration);
    virtual bool CanCompileClips();
    // The latest notification marker's time; 0 on a track without notifications.
    double NotificationTime();
    // The clip of data older than version 3, which the field no longer holds after this.
    SCRIPT_HIDDEN ScriptRuntime::Ref<AnimationClip> TakeLegacyAnimationClip()
    {
        ScriptRuntime::Ref<AnimationClip> clip = m_LegacyAnimationClip;
        m_LegacyAnimationClip = nullptr;
        return clip;
    }
    virtual Playables::Playable CreateTrackMixer(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> go,
                                                 int32_t inputCount);
    SCRIPT_HIDDEN virtual Playables::Playable CreateClipGraph(Playables::PlayableGraph graph,
                                                              ScriptRuntime::Ref<GameObject> go, IntervalIndex& tree);

private:
    void ThrowIfClipTypeRefused(ScriptRuntime::Ref<System::Type> type);
    ScriptRuntime::Ref<System::Type> BindingTargetType();

    SCRIPT_ATTR(SerializeField) int32_t m_FormatVersion = 0;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_animClip")) ScriptRuntime::Ref<AnimationClip> m_LegacyAnimationClip;
    SCRIPT_ATTR(SerializeField) bool m_IsLocked = false;
    SCRIPT_ATTR(SerializeField) bool m_IsMuted = false;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::String> m_CustomPlayableFullTypename;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationClip> m_ParameterCurves;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Playables::PlayableAsset> m_Owner;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<ScriptableObject>> m_ChildObjects;
    int32_t m_ChangeHash = -1;
    ScriptRuntime::Ref<System::Array<TrackClip>> m_ClipsCache;
    TickTime m_Start;
    TickTime m_End;
    bool m_ClipsSorted = false;
    bool m_SupportsNotifications = false;
    bool m_SupportsNotificationsKnown = false;
    ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> m_ChildTrackCache;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<System::Collections::Generic::List<TrackClip>> m_ClipList;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<MarkerList> m_MarkerList;

    static inline ScriptRuntime::Ref<ClipPlayableCreated> s_ClipPlayableCreated;
    static inline ScriptRuntime::Ref<TrackPlayableCreated> s_TrackPlayableCreated;
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<TrackBase>> s_EmptyTracks;
    // Per track type: its binding type attribute, null entries for types without one.
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<System::Type>> s_BindingLookupTypes;
    static inline ScriptRuntime::Ref<System::Collections::Generic::List<BindingTypeAttribute>>
        s_BindingLookupAttributes;
};
} // namespace QuarnEngine::Timeline

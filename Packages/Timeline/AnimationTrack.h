#pragma once
// The track that animates the Animator its director binds to it. It either holds clips of animation
// clip assets (clip mode) or, with no clips, plays one recorded clip over the whole timeline (infinite
// mode). It keeps a track offset applied to its clips' root motion, the matching, avatar-mask and
// infinite-clip settings, makes clips from animation clips and upgrades data of older versions. Its
// animation sub-tracks compile with it, as further layers of one layer mixer
// (AnimationTrackCompilation.cpp). Main thread.
#include "Packages/Timeline/AnimationClipAsset.h"
#include "Packages/Timeline/BindingTypeAttribute.h"
#include "Packages/Timeline/ChildTracksAttribute.h"
#include "Packages/Timeline/ClipTypeAttribute.h"
#include "Packages/Timeline/TrackBase.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AvatarMask.h"
#include "ScriptAPI/Director/PlayableDirector.h"

#include <cstdint>


namespace QuarnEngine::Timeline
{
enum class TrackOffsetMode : int32_t
{
    TransformOffsets = 0,
    SceneOffsets = 1,
    Automatic = 2,
};

class SCRIPT_ATTR(ClipTypeAttribute(typeof(QuarnEngine::Timeline::AnimationClipAsset)))
    SCRIPT_ATTR(ChildTracksAttribute(typeof(QuarnEngine::Timeline::AnimationTrack), 1))
        SCRIPT_ATTR(BindingTypeAttribute(typeof(QuarnEngine::Animator))) AnimationTrack final : public TrackBase
{
    SCRIPT_CLASS(AnimationTrack, TrackBase)

public:
    void Ctor();

    Vector3 get_position() { return m_TrackOffsetPosition; }
    void set_position(Vector3 value) { m_TrackOffsetPosition = value; }
    Quaternion get_rotation() { return Quaternion::Euler(m_TrackOffsetEuler); }
    void set_rotation(Quaternion value) { m_TrackOffsetEuler = value.get_eulerAngles(); }
    Vector3 get_eulerAngles() { return m_TrackOffsetEuler; }
    void set_eulerAngles(Vector3 value) { m_TrackOffsetEuler = value; }
    TrackOffsetMode get_trackOffset() { return m_TrackOffsetMode; }
    void set_trackOffset(TrackOffsetMode value) { m_TrackOffsetMode = value; }
    MatchAxes get_matchAxes() { return m_MatchAxes; }
    // Keeps only the bits of the six axes.
    void set_matchAxes(MatchAxes value);
    ScriptRuntime::Ref<AnimationClip> get_infiniteClip() { return m_InfiniteClip; }
    void set_infiniteClip(ScriptRuntime::Ref<AnimationClip> value) { m_InfiniteClip = value; }
    bool get_infiniteRemoveOffset() { return m_InfiniteRemoveOffset; }
    void set_infiniteRemoveOffset(bool value) { m_InfiniteRemoveOffset = value; }
    ScriptRuntime::Ref<AvatarMask> get_bodyMask() { return m_BodyMask; }
    void set_bodyMask(ScriptRuntime::Ref<AvatarMask> value) { m_BodyMask = value; }
    bool get_useBodyMask() { return m_UseBodyMask; }
    void set_useBodyMask(bool value) { m_UseBodyMask = value; }
    Vector3 get_infiniteClipOffsetPosition() { return m_InfiniteOffsetPosition; }
    void set_infiniteClipOffsetPosition(Vector3 value) { m_InfiniteOffsetPosition = value; }
    Quaternion get_infiniteClipOffsetRotation() { return Quaternion::Euler(m_InfiniteClipOffsetEulerAngles); }
    void set_infiniteClipOffsetRotation(Quaternion value) { m_InfiniteClipOffsetEulerAngles = value.get_eulerAngles(); }
    Vector3 get_infiniteClipOffsetEulerAngles() { return m_InfiniteClipOffsetEulerAngles; }
    void set_infiniteClipOffsetEulerAngles(Vector3 value) { m_InfiniteClipOffsetEulerAngles = value; }
    bool get_infiniteFootIK() { return m_InfiniteFootIK; }
    void set_infiniteFootIK(bool value) { m_InfiniteFootIK = value; }
    double get_infiniteTimeOffset() { return m_InfiniteTimeOffset; }
    void set_infiniteTimeOffset(double value) { m_InfiniteTimeOffset = value; }
    ExtrapolationMode get_infiniteClipPreExtrapolation() { return m_InfiniteBeforeMode; }
    void set_infiniteClipPreExtrapolation(ExtrapolationMode value) { m_InfiniteBeforeMode = value; }
    ExtrapolationMode get_infiniteClipPostExtrapolation() { return m_InfiniteAfterMode; }
    void set_infiniteClipPostExtrapolation(ExtrapolationMode value) { m_InfiniteAfterMode = value; }
    ClipLoopMode get_infiniteLoopMode() { return m_InfiniteLoopMode; }
    void set_infiniteLoopMode(ClipLoopMode value) { m_InfiniteLoopMode = value; }

    // Former names of the infinite clip's settings.
    Vector3 get_openClipOffsetPosition() { return get_infiniteClipOffsetPosition(); }
    void set_openClipOffsetPosition(Vector3 value) { set_infiniteClipOffsetPosition(value); }
    Quaternion get_openClipOffsetRotation() { return get_infiniteClipOffsetRotation(); }
    void set_openClipOffsetRotation(Quaternion value) { set_infiniteClipOffsetRotation(value); }
    Vector3 get_openClipOffsetEulerAngles() { return get_infiniteClipOffsetEulerAngles(); }
    void set_openClipOffsetEulerAngles(Vector3 value) { set_infiniteClipOffsetEulerAngles(value); }
    ExtrapolationMode get_openClipPreExtrapolation() { return get_infiniteClipPreExtrapolation(); }
    void set_openClipPreExtrapolation(ExtrapolationMode value) { set_infiniteClipPreExtrapolation(value); }
    ExtrapolationMode get_openClipPostExtrapolation() { return get_infiniteClipPostExtrapolation(); }
    void set_openClipPostExtrapolation(ExtrapolationMode value) { set_infiniteClipPostExtrapolation(value); }
    // Offsets always apply now, as the track offset mode says.
    bool get_applyOffsets() { return false; }
    void set_applyOffsets(bool) {}

    // Clip mode: the track has clips (its infinite clip stays stored but does not play).
    bool get_hasClips() { return !get_clips().IsNull() && get_clips()->Length() > 0; }
    // One animation binding named after the track, keyed by it.
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;
    // The infinite clip or any clip's asset carries root transforms.
    bool AnimatesRoot();
    void CollectAnimationClips(ScriptRuntime::Ref<System::Collections::Generic::List<AnimationClip>> clips);

    // Null for a null clip; else a new clip holding a new clip asset playing the animation clip.
    ScriptRuntime::Ref<TrackClip> CreateClipFor(ScriptRuntime::Ref<AnimationClip> clip);
    // Gives the clip's asset the animation clip, names both after it and takes its length when that is
    // usable. A legacy animation clip: InvalidOperationException.
    static void AssignAnimation(ScriptRuntime::Ref<TrackClip> clip, ScriptRuntime::Ref<AnimationClip> animationClip);
    // Infinite mode only (clip mode: a warning); nothing when the clip exists.
    void MakeInfiniteClip(ScriptRuntime::Ref<System::String> name);
    ScriptRuntime::Ref<TrackClip> MakeRecordingClip(ScriptRuntime::Ref<System::String> name);
    void ResetOffsets();

    // Compilation of the track and its animation sub-tracks (AnimationTrackCompilation.cpp). A sub-track:
    // InvalidOperationException.
    SCRIPT_HIDDEN Playables::Playable CompileAnimationTrack(Playables::PlayableGraph graph,
                                                            ScriptRuntime::Ref<GameObject> owner, IntervalIndex& tree);
    SCRIPT_HIDDEN Playables::Playable CompileClipMixer(Playables::PlayableGraph graph,
                                                       ScriptRuntime::Ref<AnimationTrack> track,
                                                       ScriptRuntime::Ref<GameObject> owner, IntervalIndex& tree,
                                                       RootOffsetMode mode);
    SCRIPT_HIDDEN Playables::Playable CompileInfiniteClip(Playables::PlayableGraph graph,
                                                          ScriptRuntime::Ref<GameObject> owner, IntervalIndex& tree,
                                                          RootOffsetMode mode);
    Playables::Playable AddTrackOffset(Playables::PlayableGraph graph, Playables::Playable playable,
                                       ScriptRuntime::Ref<GameObject> owner, RootOffsetMode mode);
    RootOffsetMode ChooseRootOffsetMode(ScriptRuntime::Ref<GameObject> owner, bool animatesRoot);
    bool NeedsDeltaPlayable(RootOffsetMode mode, ScriptRuntime::Ref<GameObject> owner);
    static bool IsAbsoluteMode(RootOffsetMode mode);
    ScriptRuntime::Ref<Animator> FindBoundAnimator(ScriptRuntime::Ref<Playables::PlayableDirector> director);
    bool BoundAnimatorHasController(ScriptRuntime::Ref<GameObject> owner);
    Playables::Playable CreateLayerMixer(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> owner,
                                         int32_t count);

    // Test hooks: the obsolete fields the upgrade reads.
    SCRIPT_HIDDEN void SetLegacyOffsetsForTests(bool applyOffsets, Quaternion rotation, Quaternion infiniteRotation)
    {
        m_LegacyApplyOffsets = applyOffsets;
        m_LegacyRotation = rotation;
        m_LegacyInfiniteRotation = infiniteRotation;
    }

protected:
    void OnUpgradeFrom(int32_t oldVersion) override;
    void OnCreateClip(ScriptRuntime::Ref<TrackClip> clip) override;
    int32_t GetItemsHash() override;
    void GetSequenceTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration) override;
    void GetEvaluationTime(ScriptRuntime::Out<double> start, ScriptRuntime::Out<double> duration) override;
    // Not muted, with clips or a non-empty infinite clip.
    bool CanCompileClips() override;
    SCRIPT_HIDDEN Playables::Playable CreateClipGraph(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> go,
                                                      IntervalIndex& tree) override;

private:
    ScriptRuntime::Ref<AnimationClip> NewAnimationClip(ScriptRuntime::Ref<System::String> name);

    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipPreExtrapolation"))
    ExtrapolationMode m_InfiniteBeforeMode = ExtrapolationMode::Off;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipPostExtrapolation"))
    ExtrapolationMode m_InfiniteAfterMode = ExtrapolationMode::Off;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipOffsetPosition")) Vector3 m_InfiniteOffsetPosition{};
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipOffsetEulerAngles")) Vector3 m_InfiniteClipOffsetEulerAngles{};
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipTimeOffset")) double m_InfiniteTimeOffset = 0.0;
    SCRIPT_ATTR(SerializeField)
    SCRIPT_ATTR(FormerlySerializedAs("m_OpenClipRemoveOffset")) bool m_InfiniteRemoveOffset = false;
    SCRIPT_ATTR(SerializeField) bool m_InfiniteFootIK = true;
    SCRIPT_ATTR(SerializeField) ClipLoopMode m_InfiniteLoopMode = ClipLoopMode::FromClip;
    SCRIPT_ATTR(SerializeField) MatchAxes m_MatchAxes = MatchAxesPresets::All;
    SCRIPT_ATTR(SerializeField) Vector3 m_TrackOffsetPosition{};
    SCRIPT_ATTR(SerializeField) Vector3 m_TrackOffsetEuler{};
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AvatarMask> m_BodyMask;
    SCRIPT_ATTR(SerializeField) bool m_UseBodyMask = true;
    SCRIPT_ATTR(SerializeField) TrackOffsetMode m_TrackOffsetMode = TrackOffsetMode::TransformOffsets;
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationClip> m_InfiniteClip;
    SCRIPT_ATTR(SerializeField) Quaternion m_LegacyInfiniteRotation = Quaternion::get_identity();
    SCRIPT_ATTR(SerializeField) Quaternion m_LegacyRotation = Quaternion::get_identity();
    SCRIPT_ATTR(SerializeField) bool m_LegacyApplyOffsets = false;
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::TrackOffsetMode)

#pragma once
// The playable asset of a clip on an animation track: the animation clip it plays with its root
// offsets, matching, foot IK and loop settings, and the small chain of animation playables that plays
// it (the clip playable, then a remove-scale playable and an offset playable as the root offset mode
// the track chose asks). Main thread.
#include "Packages/Timeline/ClipCapabilities.h"
#include "Packages/Timeline/PropertyPreviewSource.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Core/Playables/PlayableAsset.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/SerializationAttributes.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace QuarnEngine
{
class GameObject;
} // namespace QuarnEngine

namespace QuarnEngine::Timeline
{
enum class ClipLoopMode : int32_t
{
    FromClip = 0,
    Always = 1,
    Never = 2,
};

enum class MatchAxes : int32_t
{
    PosX = 1,
    PosY = 2,
    PosZ = 4,
    RotX = 8,
    RotY = 16,
    RotZ = 32,
};

class MatchAxesPresets final : public System::Object
{
    SCRIPT_CLASS(MatchAxesPresets, System::Object)

public:
    static constexpr MatchAxes All = static_cast<MatchAxes>(63);
    static constexpr MatchAxes None = static_cast<MatchAxes>(0);
    static constexpr MatchAxes Position = static_cast<MatchAxes>(7);
    static constexpr MatchAxes Rotation = static_cast<MatchAxes>(56);
};

// How root transforms are treated; the track chooses it before it compiles its clips.
enum class RootOffsetMode : int32_t
{
    Off = 0,
    Transform = 1,
    Scene = 2,
    AutoTransform = 3,
    AutoScene = 4,
    SceneEditing = 5,
    AutoSceneEditing = 6,
};

class AnimationClipAsset final : public Playables::PlayableAsset,
                                 public ISerializationCallbackReceiver,
                                 public ClipCapabilitySource,
                                 public PropertyPreviewSource
{
    SCRIPT_CLASS(AnimationClipAsset, Playables::PlayableAsset)

public:
    static constexpr int32_t kFormatVersion = 1;
    // What an asset is renamed to when it gets a clip: this, then the clip's name.
    SCRIPT_HIDDEN static constexpr const char* kNamePrefix = "Animation Clip Asset ";

    void Ctor();

    ScriptRuntime::Ref<AnimationClip> get_clip() { return m_AnimationClip; }
    // A clip that is not null also renames the asset after it.
    void set_clip(ScriptRuntime::Ref<AnimationClip> value);
    Vector3 get_position() { return m_OffsetPosition; }
    void set_position(Vector3 value) { m_OffsetPosition = value; }
    Vector3 get_eulerAngles() { return m_OffsetEuler; }
    void set_eulerAngles(Vector3 value) { m_OffsetEuler = value; }
    Quaternion get_rotation() { return Quaternion::Euler(m_OffsetEuler); }
    void set_rotation(Quaternion value) { m_OffsetEuler = value.get_eulerAngles(); }
    bool get_useTrackMatchAxes() { return m_UseTrackMatchAxes; }
    void set_useTrackMatchAxes(bool value) { m_UseTrackMatchAxes = value; }
    MatchAxes get_matchAxes() { return m_MatchAxes; }
    void set_matchAxes(MatchAxes value) { m_MatchAxes = value; }
    bool get_stripStartOffset() { return m_StripStartOffset; }
    void set_stripStartOffset(bool value) { m_StripStartOffset = value; }
    bool get_footIK() { return m_FootIK; }
    void set_footIK(bool value) { m_FootIK = value; }
    ClipLoopMode get_loopMode() { return m_LoopMode; }
    void set_loopMode(ClipLoopMode value) { m_LoopMode = value; }
    RootOffsetMode get_rootOffsetMode() { return m_RootOffsetMode; }
    void set_rootOffsetMode(RootOffsetMode value) { m_RootOffsetMode = value; }
    bool get_hasRootTransforms();

    // The clip's length in whole frames; the base default when that is (nearly) nothing.
    double get_duration() override;
    // One animation binding named after the asset, keyed by it.
    ScriptRuntime::Ref<System::Array<Playables::PlayableBinding>> get_outputs() override;
    ClipCapabilities get_clipCaps() override;
    Playables::Playable CreatePlayable(Playables::PlayableGraph graph, ScriptRuntime::Ref<GameObject> owner) override;
    void ResetOffsets();
    // The clip's properties, under the collector's active game object.
    void GatherProperties(ScriptRuntime::Ref<Playables::PlayableDirector> director,
                          ScriptRuntime::Ref<PropertyCollector> driver) override;

    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override;
    // The Euler angles from the stored rotation of data older than version 1.
    static void UpgradeToLatestVersion(ScriptRuntime::Ref<AnimationClipAsset> asset, int32_t version);

    static bool HasRootTransforms(ScriptRuntime::Ref<AnimationClip> clip);
    static bool ShouldApplyOffset(RootOffsetMode mode, ScriptRuntime::Ref<AnimationClip> clip);
    static bool UsesRemoveScale(RootOffsetMode mode);
    // The clip playable, under a remove-scale and an offset playable as the mode asks; the null
    // playable for a null or legacy clip.
    static Playables::Playable CreateClipPlayable(Playables::PlayableGraph graph, ScriptRuntime::Ref<AnimationClip> clip,
                                                  bool removeStartOffset, RootOffsetMode mode, bool footIK,
                                                  ClipLoopMode loop, Vector3 position, Vector3 eulerAngles);

    // The stage with the input connected to its input 0 at weight 1.
    SCRIPT_HIDDEN static Playables::Playable ChainOnto(Playables::PlayableGraph graph, Playables::Playable input,
                                                       Playables::Playable stage);

    // Test hooks: the stored version and the obsolete rotation, as stored.
    SCRIPT_HIDDEN int32_t StoredFormatVersion() const { return m_FormatVersion; }
    SCRIPT_HIDDEN void SetStoredFormatVersionForTests(int32_t version) { m_FormatVersion = version; }
    SCRIPT_HIDDEN void SetLegacyRotationForTests(Quaternion rotation) { m_LegacyRotation = rotation; }

private:
    SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<AnimationClip> m_AnimationClip;
    SCRIPT_ATTR(SerializeField) Vector3 m_OffsetPosition{};
    SCRIPT_ATTR(SerializeField) Vector3 m_OffsetEuler{};
    SCRIPT_ATTR(SerializeField) bool m_UseTrackMatchAxes = true;
    SCRIPT_ATTR(SerializeField) MatchAxes m_MatchAxes = MatchAxesPresets::All;
    SCRIPT_ATTR(SerializeField) bool m_StripStartOffset = true;
    SCRIPT_ATTR(SerializeField) bool m_FootIK = true;
    SCRIPT_ATTR(SerializeField) ClipLoopMode m_LoopMode = ClipLoopMode::FromClip;
    RootOffsetMode m_RootOffsetMode = RootOffsetMode::Off;
    SCRIPT_ATTR(SerializeField) int32_t m_FormatVersion = 0;
    SCRIPT_ATTR(SerializeField) Quaternion m_LegacyRotation = Quaternion::get_identity();
};
} // namespace QuarnEngine::Timeline

SCRIPT_ENUM(QuarnEngine::Timeline::ClipLoopMode)
SCRIPT_ENUM(QuarnEngine::Timeline::MatchAxes)
SCRIPT_ENUM(QuarnEngine::Timeline::RootOffsetMode)

/*
 * Builds the playable chain for one animation clip and answers queries about its length, output
 * binding, capabilities and previewed properties. CreatePlayable hands the stored settings to the
 * static CreateClipPlayable, where two predicates on the root offset mode decide which stages
 * ChainOnto stacks on the clip playable. That mode has no SerializeField attribute and starts as
 * Off, so it must be set before CreatePlayable for the other modes to take effect. The
 * serialization callbacks stamp the format version on save and convert older rotation data on
 * load.
 */
#include "Packages/Timeline/AnimationClipAsset.h"

#include "Packages/Timeline/TimeConstants.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"

#include <limits>
#include <string>

namespace QuarnEngine::Timeline
{
using ScriptRuntime::Ref;

void AnimationClipAsset::Ctor()
{
    Playables::PlayableAsset::Ctor();
}

void AnimationClipAsset::set_clip(Ref<AnimationClip> value)
{
    // Clearing the clip leaves the previous name in place.
    if (value)
        set_name(System::String::FromUtf8(std::string(kNamePrefix) + value->get_name()->ToUtf8()));
    m_AnimationClip = value;
}

bool AnimationClipAsset::get_hasRootTransforms()
{
    return m_AnimationClip && HasRootTransforms(m_AnimationClip);
}

double AnimationClipAsset::get_duration()
{
    const double length = TimeConstants::GetAnimationClipLength(m_AnimationClip);
    // A zero or negative length, like one below the smallest positive float (about 1.4e-45), gives
    // way to the base duration.
    if (length < std::numeric_limits<float>::denorm_min())
        return Playables::PlayableAsset::get_duration();
    return length;
}

Ref<System::Array<Playables::PlayableBinding>> AnimationClipAsset::get_outputs()
{
    auto outputs = System::Array<Playables::PlayableBinding>::New(1);
    (*outputs)[0] = Animations::AnimationBinding::Create(get_name(), this);
    return outputs;
}

ClipCapabilities AnimationClipAsset::get_clipCaps()
{
    // Every capability bit except CanLoop, the starting point for a clip that must not loop.
    constexpr ClipCapabilities kNoLoop =
        static_cast<ClipCapabilities>(static_cast<int32_t>(ClipCapabilities::All) & ~static_cast<int32_t>(ClipCapabilities::CanLoop));
    ClipCapabilities caps = kNoLoop;
    // Always grants looping to any clip, FromClip only to one that loops itself; Never, or no clip
    // at all, keeps kNoLoop.
    if (m_AnimationClip && m_LoopMode == ClipLoopMode::Always)
        caps = ClipCapabilities::All;
    else if (m_AnimationClip && m_LoopMode == ClipLoopMode::FromClip && m_AnimationClip->get_isLooping())
        caps = ClipCapabilities::All;
    // This runs last because the assignments of All above would put CanClipIn back.
    if (!m_AnimationClip || m_AnimationClip->get_empty())
        caps = static_cast<ClipCapabilities>(static_cast<int32_t>(caps) & ~static_cast<int32_t>(ClipCapabilities::CanClipIn));
    return caps;
}

Playables::Playable AnimationClipAsset::CreatePlayable(Playables::PlayableGraph graph, Ref<GameObject>)
{
    return CreateClipPlayable(graph, m_AnimationClip, m_StripStartOffset, m_RootOffsetMode, m_FootIK, m_LoopMode,
                              m_OffsetPosition, m_OffsetEuler);
}

void AnimationClipAsset::ResetOffsets()
{
    m_OffsetPosition = Vector3{};
    m_OffsetEuler = Vector3{};
}

void AnimationClipAsset::GatherProperties(ScriptRuntime::Ref<Playables::PlayableDirector>,
                                          ScriptRuntime::Ref<PropertyCollector> driver)
{
    driver->AddFromClip(m_AnimationClip);
}

void AnimationClipAsset::OnBeforeSerialize()
{
    // A new asset starts at version 0. Without this stamp the next load would replace its Euler
    // offset with the angles of m_LegacyRotation.
    m_FormatVersion = kFormatVersion;
}

void AnimationClipAsset::OnAfterDeserialize()
{
    if (m_FormatVersion < kFormatVersion)
        UpgradeToLatestVersion(this, m_FormatVersion);
}

void AnimationClipAsset::UpgradeToLatestVersion(Ref<AnimationClipAsset> asset, int32_t version)
{
    if (asset && version <= 0)
        asset->m_OffsetEuler = asset->m_LegacyRotation.get_eulerAngles();
}

bool AnimationClipAsset::HasRootTransforms(Ref<AnimationClip> clip)
{
    // An empty clip counts as having no root transforms whatever its flags say.
    if (!clip || clip->get_empty())
        return false;
    return clip->get_hasRootMotion() || clip->get_hasGenericRootTransform() || clip->get_hasMotionCurves() ||
           clip->get_hasRootCurves();
}

bool AnimationClipAsset::ShouldApplyOffset(RootOffsetMode mode, Ref<AnimationClip> clip)
{
    // AutoScene gets the remove-scale stage from UsesRemoveScale but no offset; the modes left
    // over get an offset only if the clip moves the root.
    if (mode == RootOffsetMode::Off || mode == RootOffsetMode::AutoScene)
        return false;
    return HasRootTransforms(clip);
}

bool AnimationClipAsset::UsesRemoveScale(RootOffsetMode mode)
{
    return mode == RootOffsetMode::AutoTransform || mode == RootOffsetMode::AutoScene ||
           mode == RootOffsetMode::AutoSceneEditing;
}

Playables::Playable AnimationClipAsset::CreateClipPlayable(Playables::PlayableGraph graph, Ref<AnimationClip> clip,
                                                           bool removeStartOffset, RootOffsetMode mode, bool footIK,
                                                           ClipLoopMode loop, Vector3 position, Vector3 eulerAngles)
{
    if (!clip || clip->get_legacy())
        return Playables::Playable::get_Null();
    Animations::AnimationClipPlayable clipPlayable = Animations::AnimationClipPlayable::Create(graph, clip);
    clipPlayable.SetRemoveStartOffset(removeStartOffset);
    clipPlayable.SetApplyFootIK(footIK);
    // FromClip passes false and false, Always true and true, Never true and false. The override
    // flag is what tells Never from FromClip, as both pass false for the loop time.
    clipPlayable.SetOverrideLoopTime(loop != ClipLoopMode::FromClip);
    clipPlayable.SetLoopTime(loop == ClipLoopMode::Always);
    Playables::Playable head = Animations::AnimationClipPlayable::op_Implicit(clipPlayable);
    // The head is the last stage added. For a clip with root transforms, AutoTransform gives clip,
    // remove-scale, offset; AutoScene gives clip, remove-scale; Transform gives clip, offset; Off
    // gives the clip alone.
    if (UsesRemoveScale(mode))
        head = ChainOnto(graph, head,
                         Animations::AnimationRemoveScalePlayable::op_Implicit(
                             Animations::AnimationRemoveScalePlayable::Create(graph, 1)));
    if (ShouldApplyOffset(mode, clip))
        head = ChainOnto(graph, head,
                         Animations::AnimationOffsetPlayable::op_Implicit(Animations::AnimationOffsetPlayable::Create(
                             graph, position, Quaternion::Euler(eulerAngles), 1)));
    return head;
}

Playables::Playable AnimationClipAsset::ChainOnto(Playables::PlayableGraph graph, Playables::Playable input,
                                                  Playables::Playable stage)
{
    // The stage needs an input port 0, which is why CreateClipPlayable creates both of its stages
    // with one input.
    graph.Connect(input.GetHandle(), 0, stage.GetHandle(), 0);
    stage.GetHandle().SetInputWeightFromIndex(0, 1.0f);
    return stage;
}
} // namespace QuarnEngine::Timeline

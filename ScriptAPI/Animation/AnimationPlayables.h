#pragma once
// The typed animation playables of QuarnEngine.Animations, each a value wrapping one playable handle:
// clip, mixer, layer mixer, offset, remove-scale and motion-X-to-delta playables, which script code
// creates in a graph, and the pose and script playables, which it only names (the script playable in
// QuarnEngine.Experimental.Animations). Wrapping a live handle of another playable kind raises
// InvalidCastException; a dead or null handle is kept unchecked. A failed creation gives the type's
// null value. Main thread.
#include "ScriptAPI/Core/Playables/Playable.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class AnimationClip;
class AvatarMask;
} // namespace QuarnEngine

namespace QuarnEngine::Animations
{
using Playables::Playable;
using Playables::PlayableGraph;
using Playables::PlayableHandle;

// The shape every wrapper shares: Ctor checks the handle, Null wraps the null handle.
#define QUARN_ANIMATION_PLAYABLE_MEMBERS(Type)                                                                         \
    SCRIPT_STRUCT(Type)                                                                                                \
    PlayableHandle m_Handle;                                                                                           \
                                                                                                                       \
    void Ctor(PlayableHandle handle);                                                                                  \
    static Type get_Null();                                                                                            \
    PlayableHandle GetHandle() const { return m_Handle; }                                                              \
    bool Equals(Type other) const;                                                                                     \
    static Playable op_Implicit(Type playable);                                                                        \
    static Type op_Explicit(Playable playable)

struct AnimationClipPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationClipPlayable);

    static AnimationClipPlayable Create(PlayableGraph graph, ScriptRuntime::Ref<AnimationClip> clip);
    void SetApplyFootIK(bool value);
    void SetRemoveStartOffset(bool value);
    void SetOverrideLoopTime(bool value);
    void SetLoopTime(bool value);
};

struct AnimationMixerPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationMixerPlayable);

    static AnimationMixerPlayable Create(PlayableGraph graph, int32_t inputCount, bool normalizeWeights);
};

struct AnimationLayerMixerPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationLayerMixerPlayable);

    static AnimationLayerMixerPlayable Create(PlayableGraph graph, int32_t inputCount);
    // Raises ArgumentOutOfRangeException for an index not below the input count, ArgumentNullException
    // for a null mask.
    void SetLayerMaskFromAvatarMask(uint32_t layerIndex, ScriptRuntime::Ref<AvatarMask> mask);
};

struct AnimationMotionXToDeltaPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationMotionXToDeltaPlayable);

    // One input.
    static AnimationMotionXToDeltaPlayable Create(PlayableGraph graph);
    bool IsAbsoluteMotion();
    void SetAbsoluteMotion(bool value);
};

struct AnimationOffsetPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationOffsetPlayable);

    // The rotation is stored as given, not normalised.
    static AnimationOffsetPlayable Create(PlayableGraph graph, Vector3 position, Quaternion rotation,
                                          int32_t inputCount);
};

struct AnimationRemoveScalePlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationRemoveScalePlayable);

    static AnimationRemoveScalePlayable Create(PlayableGraph graph, int32_t inputCount);
};

struct AnimationPosePlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationPosePlayable);
};


// Drives, from a playable, the properties a clip animates.
class AnimationPlayableExtensions : public System::Object
{
    SCRIPT_CLASS(AnimationPlayableExtensions, System::Object)

public:
    static void SetAnimatedProperties(Playable playable, ScriptRuntime::Ref<AnimationClip> clip);
};
} // namespace QuarnEngine::Animations

// The script playable lives in the experimental namespace, as script code names it.
namespace QuarnEngine::Experimental::Animations
{
using Playables::Playable;
using Playables::PlayableGraph;
using Playables::PlayableHandle;

struct AnimationScriptPlayable
{
    QUARN_ANIMATION_PLAYABLE_MEMBERS(AnimationScriptPlayable);
};
} // namespace QuarnEngine::Experimental::Animations

#undef QUARN_ANIMATION_PLAYABLE_MEMBERS

/*
 * Implements the typed animation playables as thin values over engine natives. Each Create hands a
 * graph and an initially null handle to its type's native, returns the null value if that native
 * reports false, and otherwise wraps the filled handle. Wrapping goes through the type's Ctor,
 * which checks the handle's kind, so creation, the null value and the conversion from a plain
 * Playable share one gate. The setters and getters keep nothing on the script side; they pass the
 * stored handle to the engine.
 */
#include "ScriptAPI/Animation/AnimationPlayables.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Animation/AnimationClip.h"
#include "ScriptAPI/Animation/AnimationPlayableHandles.h"
#include "ScriptAPI/Animation/AvatarMask.h"

#include <string>

namespace QuarnEngine::Animations
{
namespace AnimationPlayablesCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Defines one native entry from a row. The row (AnimationClipPlayable, SetLoopTimeInternal, ...)
// gives the variable s_AnimationClipPlayable_SetLoopTimeInternal and the lookup text
// QuarnEngine.Animations.AnimationClipPlayable::SetLoopTimeInternal followed by the parameter
// list. The type is part of the variable's name because six types have a native called
// CreateHandleInternal_Injected. constinit makes the compiler reject an entry that would need code
// to run at startup, so no call can come before its entry is initialised.
#define QUARN_ANIMATION_PLAYABLE_NATIVE(type, name, parameters)                                                        \
    constinit InternalCall<QuarnEngine_Animations_##type##__##name> s_##type##_##name(                                 \
        "QuarnEngine.Animations." #type "::" #name parameters)

// The parameter text names script types while the generated signature gives the C++ ones, and the
// compiler does not compare the two. A change to a native has to be made in both.
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationClipPlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,QuarnEngine.AnimationClip,"
                                "QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationClipPlayable, SetApplyFootIKInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.Boolean)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationClipPlayable, SetRemoveStartOffsetInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.Boolean)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationClipPlayable, SetOverrideLoopTimeInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.Boolean)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationClipPlayable, SetLoopTimeInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.Boolean)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationLayerMixerPlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationLayerMixerPlayable, SetLayerMaskFromAvatarMaskInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.UInt32,QuarnEngine.AvatarMask)");
// The Boolean between graph and handle is normalizeWeights. The call in Create passes its
// arguments in this same order.
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationMixerPlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,System.Boolean,"
                                "QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationMotionXToDeltaPlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationMotionXToDeltaPlayable, IsAbsoluteMotionInternal,
                                "(QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationMotionXToDeltaPlayable, SetAbsoluteMotionInternal,
                                "(QuarnEngine.Playables.PlayableHandle&,System.Boolean)");
// Position and rotation are by-reference parameters here, which is why Create passes their
// addresses rather than the values.
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationOffsetPlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,QuarnEngine.Vector3&,QuarnEngine.Quaternion&,"
                                "QuarnEngine.Playables.PlayableHandle&)");
QUARN_ANIMATION_PLAYABLE_NATIVE(AnimationRemoveScalePlayable, CreateHandleInternal_Injected,
                                "(QuarnEngine.Playables.PlayableGraph&,QuarnEngine.Playables.PlayableHandle&)");
// A pending row has no generated type; until its native is bound a call raises MissingMethodException.
constinit InternalCall<void(const ::PlayableHandle* handle, ScriptingObjectPtr clip)>
    s_AnimationPlayableExtensions_SetAnimatedPropertiesInternal(
        "QuarnEngine.Animations.AnimationPlayableExtensions::SetAnimatedPropertiesInternal("
        "QuarnEngine.Playables.PlayableHandle&,QuarnEngine.AnimationClip)");

#undef QUARN_ANIMATION_PLAYABLE_NATIVE

// The wrapper of a newly created handle, with the input count where the type has one.
template <class T> T Created(PlayableHandle handle, int32_t inputCount)
{
    // The count is set through the raw handle, before wrapping, because the typed wrappers have no
    // member for it. It is passed on as given, without a range check here.
    handle.SetInputCount(inputCount);
    T playable{};
    // Ctor repeats the kind check even for a handle the engine has just made, so a native that
    // returned another kind of playable would raise here instead of yielding a mistyped wrapper.
    playable.Ctor(handle);
    return playable;
}
} // namespace AnimationPlayablesCpp

using namespace AnimationPlayablesCpp;
using PlayableHandleNatives::NativeGraph;
using PlayableHandleNatives::NativeHandle;

// Defines the members that the header's member macro declares, so a wrapper type needs a row in
// both. Ctor is the only member that stores a handle, and get_Null and op_Explicit go through it,
// so a cast from a plain Playable gets the kind check with the type's own name passed along.
// op_Implicit goes the other way and hands the handle to Playable's Ctor. Equals compares the two
// handles through CompareVersion and looks at nothing else.
#define QUARN_DEFINE_ANIMATION_PLAYABLE(Type)                                                                          \
    void Type::Ctor(PlayableHandle handle)                                                                             \
    {                                                                                                                  \
        m_Handle = PlayableHandleNatives::CheckedHandle<Type>(handle, #Type);                                          \
    }                                                                                                                  \
    Type Type::get_Null()                                                                                              \
    {                                                                                                                  \
        Type playable{};                                                                                               \
        playable.Ctor(PlayableHandle::get_Null());                                                                     \
        return playable;                                                                                               \
    }                                                                                                                  \
    bool Type::Equals(Type other) const                                                                                \
    {                                                                                                                  \
        return PlayableHandle::CompareVersion(m_Handle, other.m_Handle);                                               \
    }                                                                                                                  \
    Playable Type::op_Implicit(Type playable)                                                                          \
    {                                                                                                                  \
        Playable plain{};                                                                                              \
        plain.Ctor(playable.m_Handle);                                                                                 \
        return plain;                                                                                                  \
    }                                                                                                                  \
    Type Type::op_Explicit(Playable playable)                                                                          \
    {                                                                                                                  \
        Type typed{};                                                                                                  \
        typed.Ctor(playable.GetHandle());                                                                              \
        return typed;                                                                                                  \
    }

// These rows carry no semicolon because each expands to complete function definitions.
// AnimationPosePlayable gets only these shared members; it has no Create.
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationClipPlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationMixerPlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationLayerMixerPlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationMotionXToDeltaPlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationOffsetPlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationRemoveScalePlayable)
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationPosePlayable)

AnimationClipPlayable AnimationClipPlayable::Create(PlayableGraph graph, ScriptRuntime::Ref<AnimationClip> clip)
{
    // The handle starts as null and is the native's output argument. It is wrapped only after the
    // native returns true.
    PlayableHandle handle = PlayableHandle::get_Null();
    // The clip is passed on without a null check here, so a null reference reaches the native as a
    // null pointer.
    if (!s_AnimationClipPlayable_CreateHandleInternal_Injected(NativeGraph(graph), clip.Get(), NativeHandle(handle)))
        return get_Null();
    // Wraps directly instead of through Created, because a clip playable takes no input count and
    // SetInputCount must not be called for it.
    AnimationClipPlayable playable{};
    playable.Ctor(handle);
    return playable;
}

// This setter and the three below write to the playable behind the handle. The wrapper has no
// field but the handle, so copies of the value address the same playable and see the same setting.
void AnimationClipPlayable::SetApplyFootIK(bool value)
{
    s_AnimationClipPlayable_SetApplyFootIKInternal(NativeHandle(m_Handle), value);
}

void AnimationClipPlayable::SetRemoveStartOffset(bool value)
{
    s_AnimationClipPlayable_SetRemoveStartOffsetInternal(NativeHandle(m_Handle), value);
}

// Independent of SetLoopTime: neither call makes the other, so a caller that wants both settings
// has to make both calls.
void AnimationClipPlayable::SetOverrideLoopTime(bool value)
{
    s_AnimationClipPlayable_SetOverrideLoopTimeInternal(NativeHandle(m_Handle), value);
}

void AnimationClipPlayable::SetLoopTime(bool value)
{
    s_AnimationClipPlayable_SetLoopTimeInternal(NativeHandle(m_Handle), value);
}

// normalizeWeights is given to the native at creation, and this wrapper offers no member to change
// it later. The input count is a second step, taken only once the handle exists.
AnimationMixerPlayable AnimationMixerPlayable::Create(PlayableGraph graph, int32_t inputCount, bool normalizeWeights)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!s_AnimationMixerPlayable_CreateHandleInternal_Injected(NativeGraph(graph), normalizeWeights,
                                                                NativeHandle(handle)))
        return get_Null();
    return Created<AnimationMixerPlayable>(handle, inputCount);
}

// Differs from the plain mixer in taking no weight option. The input count set here is also the
// bound that SetLayerMaskFromAvatarMask checks layer indices against.
AnimationLayerMixerPlayable AnimationLayerMixerPlayable::Create(PlayableGraph graph, int32_t inputCount)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!s_AnimationLayerMixerPlayable_CreateHandleInternal_Injected(NativeGraph(graph), NativeHandle(handle)))
        return get_Null();
    return Created<AnimationLayerMixerPlayable>(handle, inputCount);
}

// Both checks run before the native, so a call that raises leaves the playable's masks unchanged.
// The index is checked first: if the index is out of range and the mask is also null, the caller
// sees the range exception.
void AnimationLayerMixerPlayable::SetLayerMaskFromAvatarMask(uint32_t layerIndex, ScriptRuntime::Ref<AvatarMask> mask)
{
    // The count is read from the handle on each call, so a count changed after creation is
    // respected. Both sides are compared as 64-bit signed values, which keeps a large unsigned
    // index large: 4294967295 stays that number instead of turning into -1 and passing the test.
    const int64_t inputCount = m_Handle.GetInputCount();
    // With two inputs, indices 0 and 1 pass, and 2 raises with the text "layerIndex 2 must be in
    // the range of 0 to 1."
    if (static_cast<int64_t>(layerIndex) >= inputCount)
        ScriptRuntime::RaiseNew<System::ArgumentOutOfRangeException>(
            "layerIndex " + std::to_string(layerIndex) + " must be in the range of 0 to " +
            std::to_string(inputCount - 1) + ".");
    if (mask == nullptr)
        ScriptRuntime::ThrowArgumentNull("mask");
    s_AnimationLayerMixerPlayable_SetLayerMaskFromAvatarMaskInternal(NativeHandle(m_Handle), layerIndex, mask.Get());
}

// Takes no count from the caller; the single input is fixed by the 1 passed to Created.
AnimationMotionXToDeltaPlayable AnimationMotionXToDeltaPlayable::Create(PlayableGraph graph)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!s_AnimationMotionXToDeltaPlayable_CreateHandleInternal_Injected(NativeGraph(graph), NativeHandle(handle)))
        return get_Null();
    return Created<AnimationMotionXToDeltaPlayable>(handle, 1);
}

// Asks the engine each time rather than remembering the last SetAbsoluteMotion, so a change made
// through another copy of the value is seen.
bool AnimationMotionXToDeltaPlayable::IsAbsoluteMotion()
{
    return s_AnimationMotionXToDeltaPlayable_IsAbsoluteMotionInternal(NativeHandle(m_Handle));
}

void AnimationMotionXToDeltaPlayable::SetAbsoluteMotion(bool value)
{
    s_AnimationMotionXToDeltaPlayable_SetAbsoluteMotionInternal(NativeHandle(m_Handle), value);
}

// Position and rotation are by-value parameters, so the addresses taken below stay valid for the
// whole native call.
AnimationOffsetPlayable AnimationOffsetPlayable::Create(PlayableGraph graph, Vector3 position, Quaternion rotation,
                                                        int32_t inputCount)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    // The casts reinterpret the script structs as engine ones without converting anything, so
    // Vector3 must keep the layout of Vector3f, and Quaternion that of Quaternionf. Adding or
    // reordering a field on one side would make the native read wrong components.
    if (!s_AnimationOffsetPlayable_CreateHandleInternal_Injected(
            NativeGraph(graph), reinterpret_cast<const ::Vector3f*>(&position),
            reinterpret_cast<const ::Quaternionf*>(&rotation), NativeHandle(handle)))
        return get_Null();
    return Created<AnimationOffsetPlayable>(handle, inputCount);
}

// Follows the common pattern: the null value on failure, otherwise Created with the caller's input
// count.
AnimationRemoveScalePlayable AnimationRemoveScalePlayable::Create(PlayableGraph graph, int32_t inputCount)
{
    PlayableHandle handle = PlayableHandle::get_Null();
    if (!s_AnimationRemoveScalePlayable_CreateHandleInternal_Injected(NativeGraph(graph), NativeHandle(handle)))
        return get_Null();
    return Created<AnimationRemoveScalePlayable>(handle, inputCount);
}

// Accepts a plain Playable, so no kind check happens here. A typed wrapper can be passed after its
// op_Implicit conversion.
void AnimationPlayableExtensions::SetAnimatedProperties(Playable playable, ScriptRuntime::Ref<AnimationClip> clip)
{
    // The named local keeps the handle alive until the native returns.
    const PlayableHandle handle = playable.GetHandle();
    s_AnimationPlayableExtensions_SetAnimatedPropertiesInternal(NativeHandle(handle), clip.Get());
}
} // namespace QuarnEngine::Animations

namespace QuarnEngine::Experimental::Animations
{
namespace PlayableHandleNatives = QuarnEngine::Animations::PlayableHandleNatives;

// The macro body names PlayableHandleNatives unqualified, so the alias above has to come before
// this row. Playable and PlayableHandle reach this namespace through the header's using
// declarations.
QUARN_DEFINE_ANIMATION_PLAYABLE(AnimationScriptPlayable)
} // namespace QuarnEngine::Experimental::Animations

#undef QUARN_DEFINE_ANIMATION_PLAYABLE

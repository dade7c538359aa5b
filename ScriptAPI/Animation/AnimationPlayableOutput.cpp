/*
 * Creates animation outputs in a playable graph, wraps their handles and converts them to and from
 * the untyped PlayableOutput. Typed wrappers get their handle through Ctor, which holds the type
 * check, so creation, the null value and the explicit conversion obey the same rule. A binding
 * takes a second route: it stores a delegate that, when called with a graph, runs the same Create
 * and returns the untyped form.
 */
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"

#include "ScriptAPI/Animation/AnimationPlayableHandles.h"
#include "ScriptAPI/Animation/Animator.h"

namespace QuarnEngine::Animations
{
namespace AnimationPlayableOutputCpp
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

constinit InternalCall<QuarnEngine_Animations_AnimationPlayableGraphExtensions__InternalCreateAnimationOutput>
    s_InternalCreateAnimationOutput(
        "QuarnEngine.Animations.AnimationPlayableGraphExtensions::InternalCreateAnimationOutput("
        "QuarnEngine.Playables.PlayableGraph&,System.String,QuarnEngine.Playables.PlayableOutputHandle&)");
constinit InternalCall<QuarnEngine_Animations_AnimationPlayableOutput__InternalGetTarget> s_InternalGetTarget(
    "QuarnEngine.Animations.AnimationPlayableOutput::InternalGetTarget(QuarnEngine.Playables.PlayableOutputHandle&)");
constinit InternalCall<QuarnEngine_Animations_AnimationPlayableOutput__InternalSetTarget> s_InternalSetTarget(
    "QuarnEngine.Animations.AnimationPlayableOutput::InternalSetTarget(QuarnEngine.Playables.PlayableOutputHandle&,"
    "QuarnEngine.Animator)");
} // namespace AnimationPlayableOutputCpp

using namespace AnimationPlayableOutputCpp;
using PlayableHandleNatives::NativeGraph;
using PlayableHandleNatives::NativeOutput;

AnimationPlayableOutput AnimationPlayableOutput::Create(PlayableGraph graph, ScriptRuntime::Ref<System::String> name,
                                                        ScriptRuntime::Ref<Animator> target)
{
    PlayableOutputHandle handle = PlayableOutputHandle::get_Null();
    // A false result gives the null output, and SetTarget is then not reached. On success the
    // handle goes through Ctor's type check before the target is set.
    if (!AnimationPlayableGraphExtensions::InternalCreateAnimationOutput(graph, name,
                                                                         ScriptRuntime::Out<PlayableOutputHandle>(handle)))
        return get_Null();
    AnimationPlayableOutput output{};
    output.Ctor(handle);
    output.SetTarget(target);
    return output;
}

void AnimationPlayableOutput::Ctor(PlayableOutputHandle handle)
{
    // Validity is tested first so that the type is asked only of a live handle. This also lets
    // get_Null pass a null handle through here without raising.
    if (handle.IsValid() &&
        handle.GetPlayableOutputType().Get() != ScriptRuntime::TypeOf<AnimationPlayableOutput>().Get())
        ScriptRuntime::RaiseNew<System::InvalidCastException>(
            "Can't set handle: the playable output is not an AnimationPlayableOutput.");
    m_Handle = handle;
}

AnimationPlayableOutput AnimationPlayableOutput::get_Null()
{
    AnimationPlayableOutput output{};
    output.Ctor(PlayableOutputHandle::get_Null());
    return output;
}

ScriptRuntime::Ref<Animator> AnimationPlayableOutput::GetTarget() const
{
    return ScriptRuntime::As<Animator>(s_InternalGetTarget(NativeOutput(m_Handle)));
}

void AnimationPlayableOutput::SetTarget(ScriptRuntime::Ref<Animator> value) const
{
    // A null reference is passed on as a null pointer, which happens for outputs made through a
    // binding.
    s_InternalSetTarget(NativeOutput(m_Handle), value.Get());
}

// Needs no type check, since each animation output is also a plain one; a null handle stays null.
PlayableOutput AnimationPlayableOutput::op_Implicit(AnimationPlayableOutput output)
{
    PlayableOutput plain{};
    plain.Ctor(output.m_Handle);
    return plain;
}

// The check in Ctor makes this conversion raise InvalidCastException for a live output of another
// type, while a null or dead handle converts quietly.
AnimationPlayableOutput AnimationPlayableOutput::op_Explicit(PlayableOutput output)
{
    AnimationPlayableOutput typed{};
    typed.Ctor(output.GetHandle());
    return typed;
}

bool AnimationPlayableGraphExtensions::InternalCreateAnimationOutput(PlayableGraph graph,
                                                                     ScriptRuntime::Ref<System::String> name,
                                                                     ScriptRuntime::Out<PlayableOutputHandle> handle)
{
    // The native writes through the pointer straight into the caller's handle. The graph pointer
    // refers to this function's own copy of the parameter, so it is good only for the duration of
    // the call.
    return s_InternalCreateAnimationOutput(NativeGraph(graph), name.Get(), NativeOutput(*handle));
}

Playables::PlayableBinding AnimationBinding::Create(ScriptRuntime::Ref<System::String> name,
                                                    ScriptRuntime::Ref<QuarnEngine::Object> key)
{
    // The delegate is made on the first call and reused by later bindings; it is static and
    // carries no binding's name or key.
    if (s_CreateAnimationOutputDelegate == nullptr)
        s_CreateAnimationOutputDelegate =
            Playables::PlayableBindingCreateOutputMethod::Static<&AnimationBinding::CreateAnimationOutput>();
    return Playables::PlayableBinding::CreateInternal(name, key, ScriptRuntime::TypeOf<Animator>(),
                                                      s_CreateAnimationOutputDelegate);
}

PlayableOutput AnimationBinding::CreateAnimationOutput(PlayableGraph graph, ScriptRuntime::Ref<System::String> name)
{
    // The delegate's parameters carry no animator, so the output starts with a null target, to be
    // set later with SetTarget. If creation fails, the result is a plain output around the null
    // handle.
    return AnimationPlayableOutput::op_Implicit(AnimationPlayableOutput::Create(graph, name, nullptr));
}
} // namespace QuarnEngine::Animations

// The natives of the script structs that build animation graphs: the layer mixer's, offset's,
// remove-scale's and motion-X-to-delta playable's creation, the delta playable's mode, and the
// animation output's creation and target. A null or dead handle raises into the script caller before
// anything changes; main thread.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Director/AnimationLayerMixerPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationRootPlayables.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimationRootPlayableBindingsCpp
{
// Narrows a resolved playable by its runtime class, so a live handle to another kind of playable,
// such as a layer mixer's, raises InvalidOperationException instead of being used as a delta
// playable.
AnimationMotionXToDeltaPlayable& DeltaPlayableOrRaise(const PlayableHandle* handle)
{
    auto* playable = dynamic_cast<AnimationMotionXToDeltaPlayable*>(&PlayableOrRaise(handle));
    // The raise must not come back here: the dereference below relies on a non-null playable.
    if (playable == nullptr)
        ScriptingRaiseInvalidOperationException("%s", "The Playable is not an AnimationMotionXToDeltaPlayable.");
    return *playable;
}

// The counterpart of DeltaPlayableOrRaise for outputs: both target natives go through it, so a
// live output of another kind raises before its target is read or replaced.
AnimationPlayableOutput& AnimationOutputOrRaise(const PlayableOutputHandle* handle)
{
    auto* output = dynamic_cast<AnimationPlayableOutput*>(&PlayableOutputOrRaise(handle));
    if (output == nullptr)
        ScriptingRaiseInvalidOperationException("%s", "The PlayableOutput is not an AnimationPlayableOutput.");
    return *output;
}
} // namespace AnimationRootPlayableBindingsCpp

using namespace AnimationRootPlayableBindingsCpp;

namespace AnimationLayerMixerPlayableBindings
{
bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, PlayableHandle* handle)
{
    // The graph is resolved first, so when it raises nothing has been created and *handle is still
    // what the caller passed.
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    *handle = AnimationLayerMixerPlayable::Create(target)->GetHandle();
    // False is not used to signal failure: a bad graph leaves by the exception above.
    return true;
}
} // namespace AnimationLayerMixerPlayableBindings

namespace AnimationOffsetPlayableBindings
{
// Position and rotation are read without a null check, so the caller must pass valid pointers.
bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, const Vector3f* position,
                                   const Quaternionf* rotation, PlayableHandle* handle)
{
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    // The offset is set on the playable before its handle is handed out, so the script side does
    // not see it with its initial position and rotation.
    AnimationOffsetPlayable* playable = AnimationOffsetPlayable::Create(target);
    // The setter takes four components and the fourth is filled with 0: position (1, 2, 3) is
    // passed as (1, 2, 3, 0).
    playable->SetPosition({position->x, position->y, position->z, 0.0f});
    // The quaternion is passed on in x, y, z, w order as it came; it is not normalized here.
    playable->SetRotation({rotation->x, rotation->y, rotation->z, rotation->w});
    *handle = playable->GetHandle();
    return true;
}
} // namespace AnimationOffsetPlayableBindings

namespace AnimationRemoveScalePlayableBindings
{
bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, PlayableHandle* handle)
{
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    *handle = AnimationRemoveScalePlayable::Create(target)->GetHandle();
    return true;
}
} // namespace AnimationRemoveScalePlayableBindings

namespace AnimationMotionXToDeltaPlayableBindings
{
bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, PlayableHandle* handle)
{
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    *handle = AnimationMotionXToDeltaPlayable::Create(target)->GetHandle();
    return true;
}

bool IsAbsoluteMotionInternal(const PlayableHandle* handle)
{
    return DeltaPlayableOrRaise(handle).IsAbsoluteMotion();
}

void SetAbsoluteMotionInternal(const PlayableHandle* handle, bool value)
{
    DeltaPlayableOrRaise(handle).SetAbsoluteMotion(value);
}
} // namespace AnimationMotionXToDeltaPlayableBindings

namespace AnimationPlayableGraphExtensionsBindings
{
// The name is not kept.
bool InternalCreateAnimationOutput(const PlayableGraphHandle* graph, ScriptingStringPtr name,
                                   PlayableOutputHandle* handle)
{
    // The parameter stays because the script side's signature passes it; the cast marks it as
    // deliberately unused.
    static_cast<void>(name);
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    *handle = AnimationPlayableOutput::Create(target)->GetHandle();
    return true;
}
} // namespace AnimationPlayableGraphExtensionsBindings

namespace AnimationPlayableOutputBindings
{
ScriptingObjectPtr InternalGetTarget(const PlayableOutputHandle* handle)
{
    // The cast is unchecked. It rests on the target being an Animator, which is the type
    // InternalSetTarget stores.
    Animator* target = static_cast<Animator*>(AnimationOutputOrRaise(handle).GetTarget());
    // An output without a target gives script null, not an error.
    return target != nullptr ? GetOrCreateScriptingWrapper(target) : nullptr;
}

void InternalSetTarget(const PlayableOutputHandle* handle, ScriptingObjectPtr target)
{
    // The output is resolved before the target is looked at, so a wrong handle raises with the old
    // target still in place.
    AnimationPlayableOutput& output = AnimationOutputOrRaise(handle);
    // A null script reference clears the target; otherwise the native pointer held by the script
    // object is stored.
    output.SetTarget(target != nullptr ? ScriptingObjectWithIntPtrField<Animator>(target).GetPtr() : nullptr);
}
} // namespace AnimationPlayableOutputBindings

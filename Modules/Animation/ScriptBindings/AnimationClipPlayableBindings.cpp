// The natives of the script struct QuarnEngine.Animations.AnimationClipPlayable: making a clip
// playable in a graph (a legacy clip is refused) and its four flag setters. A null or dead graph or
// playable handle raises into the script caller; main thread.
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnimationClipPlayableBindingsCpp
{
constexpr const char* kLegacyClip = "Legacy clips cannot be used in Playables.";
constexpr const char* kNotAClipPlayable = "The Playable is not an AnimationClipPlayable.";

AnimationClipPlayable& ClipPlayableOrRaise(const PlayableHandle* handle)
{
    auto* playable = dynamic_cast<AnimationClipPlayable*>(&PlayableOrRaise(handle));
    if (playable == nullptr)
        ScriptingRaiseInvalidOperationException("%s", kNotAClipPlayable);
    return *playable;
}
} // namespace AnimationClipPlayableBindingsCpp

namespace AnimationClipPlayableBindings
{
using namespace AnimationClipPlayableBindingsCpp;

bool CreateHandleInternal_Injected(const PlayableGraphHandle* graph, ScriptingObjectPtr clip, PlayableHandle* handle)
{
    *handle = PlayableHandle();
    PlayableGraph& target = PlayableGraphOrRaise(graph);
    AnimationClip* native = clip != nullptr ? ScriptingObjectWithIntPtrField<AnimationClip>(clip).GetPtr() : nullptr;
    if (native != nullptr && native->IsLegacy())
        ScriptingRaiseInvalidOperationException("%s", kLegacyClip);
    *handle = AnimationClipPlayable::Create(target, native)->GetHandle();
    return true;
}

void SetApplyFootIKInternal(const PlayableHandle* handle, bool value)
{
    ClipPlayableOrRaise(handle).SetApplyFootIK(value);
}

void SetRemoveStartOffsetInternal(const PlayableHandle* handle, bool value)
{
    ClipPlayableOrRaise(handle).SetRemoveStartOffset(value);
}

void SetOverrideLoopTimeInternal(const PlayableHandle* handle, bool value)
{
    ClipPlayableOrRaise(handle).SetOverrideLoopTime(value);
}

void SetLoopTimeInternal(const PlayableHandle* handle, bool value)
{
    ClipPlayableOrRaise(handle).SetLoopTime(value);
}
} // namespace AnimationClipPlayableBindings

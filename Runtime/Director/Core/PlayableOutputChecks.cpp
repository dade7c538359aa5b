/*
 * Turns the handles that script natives receive into live objects, or raises into the caller.
 * Outputs and graphs are sorted by a three-way check, while playables are resolved directly, with
 * PlayableOrRaise built on PlayableOrNullOrRaise.
 */
#include "Runtime/Director/Core/PlayableOutputChecks.h"

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

PlayableOutput& PlayableOutputOrRaise(const PlayableOutputHandle* handle)
{
    switch (CheckPlayableOutputHandle(*handle))
    {
    case DirectorHandleCheck::kPasses:
        return *ResolvePlayableOutput(*handle);
    case DirectorHandleCheck::kNull:
        // Raising does not return, so control never falls from here into the next case; only an
        // invalid handle reaches the raise after the switch.
        ScriptingRaiseNullReferenceExceptionWithMessage("%s", kPlayableOutputNullMessage);
    case DirectorHandleCheck::kInvalid:
        break;
    }
    ScriptingRaiseArgumentException("%s", kPlayableOutputInvalidMessage);
}

PlayableGraph& PlayableGraphOrRaise(const PlayableGraphHandle* handle)
{
    switch (CheckPlayableGraphHandle(*handle))
    {
    case DirectorHandleCheck::kPasses:
        return *ResolvePlayableGraph(*handle);
    case DirectorHandleCheck::kNull:
        ScriptingRaiseNullReferenceExceptionWithMessage("%s", kPlayableGraphNullMessage);
    case DirectorHandleCheck::kInvalid:
        break;
    }
    ScriptingRaiseArgumentException("%s", kPlayableGraphInvalidMessage);
}

Playable* PlayableOrNullOrRaise(const PlayableHandle* handle)
{
    // Tested before resolving, because a dead handle also resolves to null and must raise instead
    // of passing as "no playable".
    if (handle->IsNull())
        return nullptr;
    Playable* playable = ResolvePlayable(*handle);
    if (playable == nullptr)
        ScriptingRaiseArgumentException("%s", kPlayableInvalidMessage);
    return playable;
}

Playable& PlayableOrRaise(const PlayableHandle* handle)
{
    Playable* playable = PlayableOrNullOrRaise(handle);
    // Null can only mean the null handle here, as a dead one has already raised in the call above.
    if (playable == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException(kPlayableNullMessage));
    return *playable;
}

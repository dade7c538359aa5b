#include "Runtime/Director/Core/PlayableOutputChecks.h"

#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

PlayableOutput& PlayableOutputOrRaise(const PlayableOutputHandle* handle)
{
    switch (CheckPlayableOutputHandle(*handle))
    {
    case DirectorHandleCheck::kPasses:
        return *ResolvePlayableOutput(*handle);
    case DirectorHandleCheck::kNull:
        ScriptingRaiseNullReferenceExceptionWithMessage("%s", kPlayableOutputNullMessage);
    case DirectorHandleCheck::kInvalid:
        break;
    }
    ScriptingRaiseArgumentException("%s", kPlayableOutputInvalidMessage);
}

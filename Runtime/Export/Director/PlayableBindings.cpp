// The natives of the script-side playable handles QuarnEngine.Playables.PlayableGraph, PlayableHandle
// and PlayableOutputHandle. Each checks the handles it is given before it touches a node: a dead or
// null handle raises into the script caller (the exception depends on which), and the native then
// does nothing else. Main thread.
#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutput.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Director/Core/PlayableScriptTypes.h"
#include "Runtime/Director/Core/ScriptPlayableOutput.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace PlayableBindingChecks
{
// The reference lets callers chain straight into the graph with no null test: a handle that fails
// the check leaves by the raise, so a normal return means a usable graph.
PlayableGraph& GraphOrRaise(const PlayableGraphHandle* handle)
{
    return PlayableGraphOrRaise(handle);
}

PlayableOutput& OutputOrRaise(const PlayableOutputHandle* handle)
{
    return PlayableOutputOrRaise(handle);
}

using ::PlayableOrNullOrRaise;
using ::PlayableOrRaise;

// Null in gives null out, so the type getters below can pass on the result of a lookup without
// testing it first.
ScriptingSystemTypePtr SystemTypeOf(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetSystemType(klass) : nullptr;
}
} // namespace PlayableBindingChecks

namespace PlayableGraphBindings
{
using namespace PlayableBindingChecks;

// Asks the handle itself and resolves no node, so script code can test a dead handle without an
// exception. The pointer is still dereferenced and must not be null.
bool IsValid_Injected(const PlayableGraphHandle* self)
{
    return self->IsValid();
}

int32_t GetPlayableCount_Injected(const PlayableGraphHandle* self)
{
    return static_cast<int32_t>(GraphOrRaise(self).GetPlayableCount());
}

// The result is reset to a default handle before the graph is checked, so if the check raises, the
// caller is not left holding a stale handle.
void CreatePlayableHandle_Injected(const PlayableGraphHandle* self, PlayableHandle* handle)
{
    *handle = PlayableHandle();
    *handle = GraphOrRaise(self).CreatePlayable(kPlayableKindAny)->GetHandle();
}

// Here the result handle is written only on success: when the graph gives no output, the native
// returns false and the caller's handle keeps its previous value.
bool CreateScriptOutputInternal_Injected(const PlayableGraphHandle* self, ScriptingStringPtr name,
                                         PlayableOutputHandle* handle)
{
    PlayableGraph& graph = GraphOrRaise(self);
    const core::string text = name != nullptr ? ScriptingStringToCoreString(name) : core::string();
    // A null name is passed as null and an empty one as "", so the graph can tell them apart. The
    // characters belong to text, which has to live until this call returns.
    ScriptPlayableOutput* output = graph.CreateScriptOutput(name != nullptr ? text.c_str() : nullptr);
    if (output == nullptr)
        return false;
    *handle = output->GetHandle();
    return true;
}

// There are two kinds of failure: a dead graph or destination raises, while a playable of another
// graph or a refused input change returns false. The source is tested before the destination, so a
// live foreign source returns false even if the destination is dead. Nothing is connected until
// the last line.
bool ConnectInternal_Injected(const PlayableGraphHandle* self, const PlayableHandle* source, int32_t sourceOutputPort,
                              const PlayableHandle* destination, int32_t destinationInputPort)
{
    PlayableGraph& graph = GraphOrRaise(self);
    // A live source must be of this graph; a null or dead one connects as no source.
    Playable* sourcePlayable = nullptr;
    if (source->IsValid())
    {
        // Membership is tested on the handle, before it is resolved to a node.
        if (!IsPlayableInGraph(graph, *source))
            return false;
        sourcePlayable = ResolvePlayable(*source);
    }
    Playable& destinationPlayable = PlayableOrRaise(destination);
    if (!IsPlayableInGraph(graph, *destination))
        return false;
    // Logs an error and returns false instead of raising, so script code carries on with the
    // connections as they were.
    QUARN_LOG_RETURN_IF(!destinationPlayable.CanChangeInputs(), false, kModeError,
                        "Cannot change inputs on playables where canChangeInputs is false.",
                        "Runtime/Export/Director/PlayableGraph.bindings", 207);
    // Port numbers are handed over as given, and the graph's own answer becomes the result.
    return graph.Connect(sourcePlayable, sourceOutputPort, &destinationPlayable, destinationInputPort);
}
} // namespace PlayableGraphBindings

namespace PlayableHandleBindings
{
using namespace PlayableBindingChecks;

bool IsValid_Injected(const PlayableHandle* self)
{
    return self->IsValid();
}

ScriptingSystemTypePtr GetPlayableType_Injected(const PlayableHandle* self)
{
    Playable& playable = PlayableOrRaise(self);
    // A playable with a script instance is of its instance's class, a module's native kind of the class the
    // module names, any other of the plain playable class.
    ScriptingObjectPtr instance = playable.GetScriptInstance();
    if (instance != nullptr)
        return SystemTypeOf(ScriptingObjectGetClass(instance));
    // Reached only without a script instance. If the modules name no class for this playable, the
    // next line falls back to the plain playable class.
    ScriptingClassPtr moduleClass = FindPlayableScriptClass(playable);
    return SystemTypeOf(moduleClass != nullptr ? moduleClass : GetCoreScriptingClasses()->playable);
}

// Unchecked by design; a dead or null handle simply has no instance.
ScriptingObjectPtr GetScriptInstance_Injected(const PlayableHandle* self)
{
    // GetTarget does not raise as PlayableOrRaise does, so the null test on the next line is what
    // covers a dead handle.
    Playable* playable = static_cast<Playable*>(self->GetTarget());
    return playable != nullptr ? playable->GetScriptInstance() : nullptr;
}

// The instance is passed on untested, null included. GetPlayableType_Injected asks for the
// instance first, so a change here can change the type it reports.
void SetScriptInstance_Injected(const PlayableHandle* self, ScriptingObjectPtr scriptInstance)
{
    PlayableOrRaise(self).SetScriptInstance(scriptInstance);
}

// From here to GetInputCount_Injected each native is the handle check plus one forwarded call.
// Speeds, times and mode numbers are not ranged here; a negative time, for example, reaches the
// playable unchanged.
int32_t GetPlayState_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).GetPlayState();
}

void Play_Injected(const PlayableHandle* self)
{
    PlayableOrRaise(self).Play();
}

void Pause_Injected(const PlayableHandle* self)
{
    PlayableOrRaise(self).Pause();
}

void SetSpeed_Injected(const PlayableHandle* self, double value)
{
    PlayableOrRaise(self).SetSpeed(value);
}

double GetTime_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).GetTime();
}

void SetTime_Injected(const PlayableHandle* self, double value)
{
    PlayableOrRaise(self).SetTime(value);
}

bool IsDone_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).IsDone();
}

double GetDuration_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).GetDuration();
}

void SetDuration_Injected(const PlayableHandle* self, double value)
{
    PlayableOrRaise(self).SetDuration(value);
}

void SetPropagateSetTime_Injected(const PlayableHandle* self, bool value)
{
    PlayableOrRaise(self).SetPropagateSetTime(value);
}

void SetTraversalMode_Injected(const PlayableHandle* self, int32_t mode)
{
    PlayableOrRaise(self).SetTraversalMode(mode);
}

int32_t GetTimeWrapMode_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).GetTimeWrapMode();
}

void SetTimeWrapMode_Injected(const PlayableHandle* self, int32_t mode)
{
    PlayableOrRaise(self).SetTimeWrapMode(mode);
}

int32_t GetInputCount_Injected(const PlayableHandle* self)
{
    return PlayableOrRaise(self).GetInputCount();
}

void SetInputCount_Injected(const PlayableHandle* self, int32_t value)
{
    Playable& playable = PlayableOrRaise(self);
    // The handle is checked first, so a dead handle with a count of -1 raises for the handle. On a
    // live one, -1 raises here and leaves the count alone, while 0 is accepted.
    if (value < 0)
        ScriptingRaiseArgumentException("Playable input count cannot be negative.");
    playable.SetInputCount(value);
}

// The result is cleared before self is read, so the two must not point to the same handle:
// clearing one would wipe the other before the lookup.
void GetInputHandle_Injected(const PlayableHandle* self, int32_t index, PlayableHandle* handle)
{
    *handle = PlayableHandle();
    *handle = PlayableOrRaise(self).GetInputHandle(index);
}

void SetInputWeightFromIndex_Injected(const PlayableHandle* self, int32_t index, float weight)
{
    Playable& playable = PlayableOrRaise(self);
    // A refusal is logged and the weight stays as it was; script code gets no exception.
    QUARN_LOG_RETURN_VOID_IF(!playable.CanSetWeights(), kModeError,
                             "Cannot change weights on playables where canSetWeights is false.",
                             "Runtime/Export/Director/PlayableHandle.bindings", 237);
    playable.SetInputWeight(index, weight);
}

float GetInputWeightFromIndex_Injected(const PlayableHandle* self, int32_t index)
{
    return PlayableOrRaise(self).GetInputWeight(index);
}

// Selects the input by its source playable instead of by index. Both handles must be live, and
// both are checked before any weight is touched.
void SetInputWeight_Injected(const PlayableHandle* self, const PlayableHandle* input, float weight)
{
    Playable& playable = PlayableOrRaise(self);
    const Playable& source = PlayableOrRaise(input);
    playable.SetInputWeightOfSource(&source, weight);
}
} // namespace PlayableHandleBindings

namespace PlayableOutputHandleBindings
{
using namespace PlayableBindingChecks;

bool IsValid_Injected(const PlayableOutputHandle* self)
{
    return self->IsValid();
}

ScriptingSystemTypePtr GetPlayableOutputType_Injected(const PlayableOutputHandle* self)
{
    const PlayableOutput& output = OutputOrRaise(self);
    CoreScriptingClasses* classes = GetCoreScriptingClasses();
    // Script outputs are answered at once, so neither the output's own class nor the modules are
    // asked about them.
    if (output.GetKind() == kPlayableOutputScript)
        return SystemTypeOf(classes->scriptPlayableOutput);
    // The output's own kind answers first (the audio output), then the modules' lookups.
    ScriptingClassPtr kindClass = output.GetScriptClass();
    // The modules are asked only when the output names no class itself; if they have none either,
    // the plain output class is the answer.
    if (kindClass == nullptr)
        kindClass = FindPlayableOutputScriptClass(output);
    return SystemTypeOf(kindClass != nullptr ? kindClass : classes->playableOutput);
}

void SetReferenceObject_Injected(const PlayableOutputHandle* self, ScriptingObjectPtr target)
{
    // The output is given the target's instance ID, whereas SetUserData_Injected hands over the
    // script object itself.
    OutputOrRaise(self).SetReferenceObject(GetInstanceIDFromScriptingWrapper(target));
}

void SetUserData_Injected(const PlayableOutputHandle* self, ScriptingObjectPtr target)
{
    OutputOrRaise(self).SetUserData(target);
}

void GetSourcePlayable_Injected(const PlayableOutputHandle* self, PlayableHandle* handle)
{
    *handle = PlayableHandle();
    *handle = OutputOrRaise(self).GetSourcePlayableHandle();
}

void SetSourcePlayable_Injected(const PlayableOutputHandle* self, const PlayableHandle* target)
{
    PlayableOutput& output = OutputOrRaise(self);
    // The target goes through the check that can also yield null, so the source is passed as a
    // pointer, not a reference.
    output.SetSourcePlayable(PlayableOrNullOrRaise(target));
}

int32_t GetSourceOutputPort_Injected(const PlayableOutputHandle* self)
{
    return OutputOrRaise(self).GetSourceOutputPort();
}

void SetSourceOutputPort_Injected(const PlayableOutputHandle* self, int32_t value)
{
    OutputOrRaise(self).SetSourceOutputPort(value);
}

void SetWeight_Injected(const PlayableOutputHandle* self, float value)
{
    OutputOrRaise(self).SetWeight(value);
}

void PushNotification_Injected(const PlayableOutputHandle* self, const PlayableHandle* origin,
                               ScriptingObjectPtr notification, ScriptingObjectPtr context)
{
    // Only the output is checked. The origin handle is passed on without being resolved, live or
    // not, but its pointer must not be null.
    OutputOrRaise(self).PushNotification(*origin, notification, context);
}

// A receiver whose class does not implement the notification method is ignored.
void AddNotificationReceiver_Injected(const PlayableOutputHandle* self, ScriptingObjectPtr receiver)
{
    // The output is checked before the receiver, so a dead output raises even when the receiver is
    // null.
    PlayableOutput& output = OutputOrRaise(self);
    ScriptingMethodPtr onNotify = GetCoreScriptingClasses()->iNotificationReceiverOnNotify;
    if (receiver == nullptr || onNotify == nullptr)
        return;
    // Finds the receiver class's own implementation of the interface method and registers it with
    // the object. The lookup's result is not tested here; a null one is left to
    // AddNotificationReceiver.
    output.AddNotificationReceiver(receiver, ScriptingObjectGetVirtualMethod(receiver, onNotify));
}
} // namespace PlayableOutputHandleBindings

#pragma once
// The natives behind the script-side MonoBehaviour and Coroutine classes: coroutines started and
// stopped by script code, and the release of a coroutine record by its script object's finaliser.
// The script API calls them directly until the binding table registers them by name.
//
// Threads: main thread.
#include "Runtime/ScriptingBackend/ScriptingTypes.h"

namespace MonoBehaviourBindings
{
// `self` is the script MonoBehaviour; its native behaviour must exist (the script side checks).
ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value);
ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator);
void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName);
void StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine);
void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator);
void StopAllCoroutines(ScriptingObjectPtr self);
// The script Coroutine object's finaliser, with its native record.
void ReleaseCoroutine(void* record);
} // namespace MonoBehaviourBindings

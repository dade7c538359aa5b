#pragma once
// The script objects that stand for the engine's pending operations (scene loads, resource loads,
// the unused-asset unload): made without a script constructor, holding the operation's address in
// their first field, and held by the operation until it completes or lets them go. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

// A new object of the class (AsyncOperation or a class derived from it) bound to the operation; the
// caller's reference on the operation passes to the object. Null, with that reference dropped, when
// the operation is null, the loading machinery is not installed or no object can be made.
ScriptingObjectPtr NewScriptAsyncOperation(void* operation, ScriptingClassPtr klass);

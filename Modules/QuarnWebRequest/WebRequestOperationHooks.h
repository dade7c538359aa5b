#pragma once
// What the request's script bindings need of the async operations, which live above this module (the
// player's operations): the player installs them at start. BeginWebRequest makes one operation per
// sent request and binds it to the script object a waiting coroutine yields.
#include "Modules/QuarnWebRequest/QuarnWebRequest.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

struct WebRequestOperationHooks
{
    // A new operation over the request, holding one reference on it; the caller holds the operation's
    // one reference.
    WebRequestCompletion* (*newOperation)(QuarnWebRequestProto& request) = nullptr;
    // A new script object of the class linked to the operation (its native pointer, a strong handle
    // the completion lets go); the object takes over the caller's reference. Null, with that reference
    // released, when no object can be made.
    ScriptingObjectPtr (*newScriptObject)(WebRequestCompletion* operation, ScriptingClassPtr klass) = nullptr;
};

// Null uninstalls them. Main thread, before any script code runs.
void SetWebRequestOperationHooks(const WebRequestOperationHooks* hooks);
const WebRequestOperationHooks* GetWebRequestOperationHooks();

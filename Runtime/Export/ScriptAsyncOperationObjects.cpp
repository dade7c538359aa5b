/*
 * Creates the script object first, then stores the operation's address in it, and only then
 * attaches it to the operation.
 */
#include "Runtime/Export/ScriptAsyncOperationObjects.h"

#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

ScriptingObjectPtr NewScriptAsyncOperation(void* operation, ScriptingClassPtr klass)
{
    const AsyncOperationHooks* hooks = GetAsyncOperationHooks();
    if (operation == nullptr || hooks == nullptr)
        return nullptr;
    ScriptingObjectPtr object = klass != nullptr ? ScriptingObjectNew(klass) : nullptr;
    if (object == nullptr)
    {
        // No object will take over the caller's reference, so it is dropped here.
        hooks->releaseReference(operation);
        return nullptr;
    }
    ScriptingObjectWithIntPtrField<void>(object).SetPtr(operation);
    hooks->attachScriptObject(operation, object);
    return object;
}

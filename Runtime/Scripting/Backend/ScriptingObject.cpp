/*
 * Creates script objects, links them to native engine objects, runs default constructors and
 * stores references with their counts kept right. The creation functions build on each other:
 * plain allocation, then linking as a wrapper, then the constructor. Failure to allocate shows as
 * a null result, and a constructor's exception is handed to the caller or logged.
 */
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Invoke.h"

#include <cstring>

void ScriptingObjectStoreField(void* slot, ScriptingObjectPtr object)
{
    // Storing the object that is already there changes no count.
    ScriptingObjectPtr old = ScriptingObjectLoadField(slot);
    if (old == object)
        return;
    // The new object is counted before the slot points at it, and the old one is released only
    // after the slot has let go of it, so the slot never refers to an object it holds no count on.
    if (object != nullptr)
        ScriptRuntime::AddReference(object);
    std::memcpy(slot, &object, sizeof(object));
    if (old != nullptr)
        ScriptRuntime::ReleaseReference(old); // never destroys here: the last count goes to the deferred list
}

ScriptingObjectPtr ScriptingObjectNew(ScriptingClassPtr klass)
{
    try
    {
        return ScriptRuntime::AllocateObject(klass);
    }
    catch (...)
    {
        // The allocation's own exception never reaches the caller: a null result says it all.
        return nullptr;
    }
}

ScriptingObjectPtr ScriptingObjectNewWithNativeObject(ScriptingClassPtr klass, Object* nativeObject)
{
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    // The result can be an older wrapper of the native object, so callers must go on with the
    // returned pointer and not assume that it is of the class asked for.
    return AttachScriptingWrapper(object, nativeObject);
}

ScriptingObjectPtr ScriptingObjectNewWithNativeObjectAndConstructor(ScriptingClassPtr klass, Object* nativeObject,
                                                                    ScriptingExceptionPtr* exception)
{
    // Cleared up front because two returns below come before any constructor runs; the caller must
    // not find a stale exception after them.
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    // When another wrapper stays linked, the new object stands for nothing: no constructor runs on it.
    ScriptingObjectPtr linked = AttachScriptingWrapper(object, nativeObject);
    if (linked != object)
        return linked;
    // The success flag is dropped: the object is returned either way, so only *exception tells the
    // caller that the constructor failed.
    ScriptRuntime::RunDefaultConstructor(object, exception);
    return object;
}

bool ScriptingRunDefaultConstructor(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return false;
    ScriptingExceptionPtr exception = nullptr;
    if (ScriptRuntime::RunDefaultConstructor(object, &exception))
        return true;
    ScriptingLogException(exception, 0, nullptr, true);
    return false;
}

ScriptingClassPtr ScriptingObjectGetClass(ScriptingObjectPtr object)
{
    return object->GetClass();
}

void* ScriptingObjectUnbox(ScriptingObjectPtr boxed)
{
    return ScriptRuntime::UnboxAddress(boxed);
}

void ScriptingRaiseException(ScriptingExceptionPtr exception)
{
    ScriptRuntime::Raise(exception);
}

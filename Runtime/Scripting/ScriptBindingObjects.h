#pragma once
// What every native binding does with the script objects it is handed: the native engine object behind
// a script wrapper, raising System.NullReferenceException into the calling script code when the
// wrapper is null or its native object is gone (as a call through a destroyed object does in script
// code). Only for natives called from script code: raising unwinds into the caller.
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

template <class T> T& GetNativeOfScriptObject(ScriptingObjectPtr wrapper)
{
    T* native = ScriptingObjectWithIntPtrField<T>(wrapper).GetPtr();
    if (native == nullptr)
        ScriptingRaiseNullReferenceException();
    return *native;
}

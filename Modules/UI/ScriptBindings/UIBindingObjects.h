#pragma once
// The engine object behind a script argument the canvas natives accept as absent: null for a null
// wrapper or one whose native object is gone. Main thread.
#include "Runtime/Scripting/Backend/ScriptingObject.h"

template <class T> T* NativeOrNull(ScriptingObjectPtr wrapper)
{
    return wrapper != nullptr ? ScriptingObjectWithIntPtrField<T>(wrapper).GetPtr() : nullptr;
}

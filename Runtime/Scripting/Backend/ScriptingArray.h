#pragma once
// One-dimensional managed arrays for engine code: elements start 32 bytes after the array's start
// (object header, bounds pointer, length); reference elements are 8 bytes. Any thread attached to
// the runtime.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

// A new zeroed array, valid until the calling thread's next safe point unless something keeps it.
// The element size is taken from the class; the argument is kept for callers' symmetry.
ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length);
// As ScriptingArrayNew, with the elements of a plain value class as the memory held them (a class whose
// elements hold references starts zeroed): for a maker that writes every element next.
ScriptingArrayPtr ScriptingArrayNewUnzeroed(ScriptingClassPtr elementClass, int32_t length);
int32_t ScriptingArrayLength(ScriptingArrayPtr array); // null gives 0
int32_t ScriptingArrayLengthNoNullCheck(ScriptingArrayPtr array);
// The length scripts see of a value-type array, at most its allocated length; the caller sets the
// allocated length back before it lets go of the array.
void ScriptingArraySetVisibleLength(ScriptingArrayPtr array, int32_t length);

// No bounds checks.
inline void* ScriptingArrayGetElementAddress(ScriptingArrayPtr array, int32_t elementSize, int32_t index)
{
    return reinterpret_cast<char*>(array) + kScriptingArrayHeaderSize + static_cast<intptr_t>(index) * elementSize;
}
inline ScriptingObjectPtr* ScriptingArrayGetObjectElementAddress(ScriptingArrayPtr array, int32_t index)
{
    return static_cast<ScriptingObjectPtr*>(ScriptingArrayGetElementAddress(array, sizeof(ScriptingObjectPtr), index));
}
inline ScriptingObjectPtr* ScriptingArrayGetFirstElementAddress(ScriptingArrayPtr array)
{
    return ScriptingArrayGetObjectElementAddress(array, 0);
}

// Array slots are counted by the runtime: every store of an object into one goes through here.
void ScriptingArraySetObject(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object);

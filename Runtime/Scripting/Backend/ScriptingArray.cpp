/*
 * Forwards the engine's array calls to the script runtime's array objects; apart from
 * ScriptingArrayLength, the functions that take an array expect it to be non-null.
 */
#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Heap.h"

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length)
{
    return ScriptRuntime::NewArray(elementClass, length);
}

ScriptingArrayPtr ScriptingArrayNewUnzeroed(ScriptingClassPtr elementClass, int32_t length)
{
    ScriptRuntime::ArrayObject* array = ScriptRuntime::ArrayObject::CreateUnzeroed(elementClass, length);
    // Hands the new array's reference to the deferred releases, which keeps it valid for the
    // caller until the safe point. A failed creation is returned as null.
    if (array != nullptr)
        ScriptRuntime::DeferRelease(array);
    return array;
}

int32_t ScriptingArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? ScriptingArrayLengthNoNullCheck(array) : 0;
}

int32_t ScriptingArrayLengthNoNullCheck(ScriptingArrayPtr array)
{
    return static_cast<int32_t>(array->GetLength());
}

void ScriptingArraySetVisibleLength(ScriptingArrayPtr array, int32_t length)
{
    array->SetVisibleLength(length);
}

void ScriptingArraySetObject(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    array->SetObject(index, object);
}

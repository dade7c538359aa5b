#include "Runtime/Scripting/Backend/ScriptingArray.h"

#include "StandIns/ScriptRuntime/Array.h"

ScriptingArrayPtr ScriptingArrayNew(ScriptingClassPtr elementClass, int32_t elementSize, int32_t length)
{
    return ScriptRuntime::NewArray(elementClass, length);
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

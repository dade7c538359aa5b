#include "Runtime/Scripting/Backend/ScriptingList.h"

#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstring>

bool ScriptingListFillValues(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize,
                             const void* values, int32_t count)
{
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingClassGetFieldByName(listClass, "_size");
    ScriptingFieldPtr versionField = ScriptingClassGetFieldByName(listClass, "_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return false;
    char* bytes = reinterpret_cast<char*>(list);
    void* itemsSlot = bytes + ScriptingFieldGetOffset(itemsField);
    ScriptingArrayPtr items = reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(itemsSlot));
    if (ScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(elementClass, elementSize, count);
        ScriptingObjectStoreField(itemsSlot, reinterpret_cast<ScriptingObjectPtr>(items));
    }
    if (count > 0)
        std::memcpy(ScriptingArrayGetElementAddress(items, elementSize, 0), values,
                    static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    std::memcpy(bytes + ScriptingFieldGetOffset(sizeField), &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, bytes + ScriptingFieldGetOffset(versionField), sizeof(version));
    ++version;
    std::memcpy(bytes + ScriptingFieldGetOffset(versionField), &version, sizeof(version));
    return true;
}

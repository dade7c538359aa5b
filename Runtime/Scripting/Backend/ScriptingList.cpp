/*
 * Reads and writes a generic list from the outside, by finding its fields by name and working at
 * their byte offsets in the object, so no script method runs. ScriptingListGetItemsField doubles
 * as the type check: an object without that field is not a list, and the functions then report
 * failure. Filling goes in the order items, size, version, while reading needs only the first two.
 */
#include "Runtime/Scripting/Backend/ScriptingList.h"

#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include <algorithm>
#include <cstring>

bool ScriptingListFillValues(ScriptingObjectPtr list, ScriptingClassPtr elementClass, int32_t elementSize,
                             const void* values, int32_t count)
{
    // All three fields are looked up before the first write, so a failed lookup can return false
    // with the list untouched.
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingClassGetFieldByName(listClass, "_size");
    ScriptingFieldPtr versionField = ScriptingClassGetFieldByName(listClass, "_version");
    if (itemsField == nullptr || sizeField == nullptr || versionField == nullptr)
        return false;
    char* bytes = reinterpret_cast<char*>(list);
    void* itemsSlot = bytes + ScriptingFieldGetOffset(itemsField);
    ScriptingArrayPtr items = reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(itemsSlot));
    // Only the array length decides here, not the list's current size. With 4 slots and a count of
    // 3 the array is kept and slot 3 keeps its old bytes beyond the new size; with a count of 6 a
    // new array of exactly 6 replaces it.
    if (ScriptingArrayLength(items) < count)
    {
        items = ScriptingArrayNew(elementClass, elementSize, count);
        // The slot owns a count on its array, so the swap goes through the counting store; a plain
        // copy of the pointer would leave the new array uncounted and the old one unreleased.
        ScriptingObjectStoreField(itemsSlot, reinterpret_cast<ScriptingObjectPtr>(items));
    }
    // A raw byte copy that counts no references, so the element type must not contain any. With a
    // count of 0 it is skipped, and values may be null.
    if (count > 0)
        std::memcpy(ScriptingArrayGetElementAddress(items, elementSize, 0), values,
                    static_cast<size_t>(count) * static_cast<size_t>(elementSize));
    std::memcpy(bytes + ScriptingFieldGetOffset(sizeField), &count, sizeof(count));
    int32_t version = 0;
    std::memcpy(&version, bytes + ScriptingFieldGetOffset(versionField), sizeof(version));
    // Bumped on every successful fill, even when the count is 0 or the values are the same as
    // before.
    ++version;
    std::memcpy(bytes + ScriptingFieldGetOffset(versionField), &version, sizeof(version));
    return true;
}

ScriptingClassPtr ScriptingListGetElementClass(ScriptingObjectPtr list)
{
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(ScriptingObjectGetClass(list));
    // The items field of a list of floats has the type float[], and ScriptingTypeGetClass gives
    // the element class of an array type, here float. ScriptingTypeGetDeclaredClass would give the
    // array class instead.
    return itemsField != nullptr ? ScriptingTypeGetClass(ScriptingFieldGetType(itemsField)) : nullptr;
}

bool ScriptingListGetValues(ScriptingObjectPtr list, int32_t elementSize, const void** values, int32_t* count)
{
    ScriptingClassPtr listClass = ScriptingObjectGetClass(list);
    ScriptingFieldPtr itemsField = ScriptingListGetItemsField(listClass);
    ScriptingFieldPtr sizeField = ScriptingClassGetFieldByName(listClass, "_size");
    if (itemsField == nullptr || sizeField == nullptr)
        return false;
    const char* bytes = reinterpret_cast<const char*>(list);
    ScriptingArrayPtr items =
        reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(bytes + ScriptingFieldGetOffset(itemsField)));
    // The stored size is clamped to the array: 5 with an array of 4 gives 4, and -1 gives 0. An
    // empty list is still a success, with *values null and *count 0.
    int32_t size = 0;
    std::memcpy(&size, bytes + ScriptingFieldGetOffset(sizeField), sizeof(size));
    // A count beyond the item array is never read past it.
    size = std::clamp(size, 0, ScriptingArrayLength(items));
    *values = size > 0 ? ScriptingArrayGetElementAddress(items, elementSize, 0) : nullptr;
    *count = size;
    return true;
}

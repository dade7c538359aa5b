/*
 * Reads and writes the managed memory behind script fields: arrays, generic lists, nested objects
 * and wrappers of engine objects. An array field is handled in steps: ScriptingArrayAccessor finds
 * the slot, Read yields an ArrayInfo, ResizeManagedArray may replace its array, and Write stores
 * the result back into the field. Until Write runs, the field still refers to its old array.
 * ArrayElementContext and NestedClassObject supply the targets for commands one level down, and
 * can fill null slots with new objects on the way.
 */
#include "Runtime/MonoSerialization/ManagedMemoryAccess.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <cstring>

ScriptingObjectPtr NewScriptObjectWithDefaultConstructor(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = ScriptingObjectNew(klass);
    // Value types are boxed without running a constructor. For classes the constructor runs before
    // the object is handed out, so callers store a constructed object.
    if (object != nullptr && !ScriptingClassIsValueType(klass))
        ScriptingRunDefaultConstructor(object);
    return object;
}

// Works out where the field lies and whether it holds a plain array or a generic list. Without a
// target the slot stays unset, and both Read and Write then do nothing to memory.
ScriptingArrayAccessor::ScriptingArrayAccessor(const SerializationCommandContext& context,
                                               const SerializationCommand& command)
{
    if (context.target != nullptr)
        m_Slot = context.FieldAddress(command);
    if (command.fieldClass != nullptr && ScriptingClassIsGenericList(command.fieldClass))
    {
        m_IsList = true;
        m_ListClass = command.fieldClass;
        // Offsets count from the start of the list object, which is how Read and Write add them to
        // its address.
        if (ScriptingFieldPtr items = ScriptingListGetItemsField(m_ListClass))
            m_ItemsOffset = ScriptingFieldGetOffset(items);
        if (ScriptingFieldPtr size = ScriptingClassGetFieldByName(m_ListClass, "_size"))
            m_SizeOffset = ScriptingFieldGetOffset(size);
    }
}

ArrayInfo ScriptingArrayAccessor::Read() const
{
    ArrayInfo info;
    if (m_Slot == nullptr)
        return info;
    // A null field returns the default ArrayInfo, whose array is null, so callers test the array
    // before using the length.
    ScriptingObjectPtr held = ScriptingObjectLoadField(m_Slot);
    if (held == nullptr)
        return info;
    if (!m_IsList)
    {
        info.array = reinterpret_cast<ScriptingArrayPtr>(held);
        info.length = ScriptingArrayLength(info.array);
        return info;
    }
    const uint8_t* list = reinterpret_cast<const uint8_t*>(held);
    info.array = reinterpret_cast<ScriptingArrayPtr>(ScriptingObjectLoadField(list + m_ItemsOffset));
    std::memcpy(&info.length, list + m_SizeOffset, sizeof(int32_t));
    // A list without items reads as empty; a size beyond its items cannot be trusted.
    const int32_t capacity = ScriptingArrayLength(info.array);
    // With an items array of 4, a size of 3 is kept, while 9 or -2 becomes 4, so loops over the
    // length stay inside the array.
    if (info.array == nullptr || info.length < 0 || info.length > capacity)
        info.length = info.array == nullptr ? 0 : capacity;
    if (info.array == nullptr)
        info.length = -1;
    return info;
}

// Stores the info into the field. A negative length means there is nothing to store and leaves the
// field as it is. A plain array field takes the array reference itself, and its length comes with
// it.
void ScriptingArrayAccessor::Write(const ArrayInfo& info)
{
    if (m_Slot == nullptr || info.length < 0)
        return;
    if (!m_IsList)
    {
        ScriptingObjectStoreField(m_Slot, reinterpret_cast<ScriptingObjectPtr>(info.array));
        return;
    }
    // An existing list object is kept and only its contents are replaced, so other references to
    // the same list see the new items. A null field gets a new list.
    ScriptingObjectPtr list = ScriptingObjectLoadField(m_Slot);
    if (list == nullptr)
        list = NewScriptObjectWithDefaultConstructor(m_ListClass);
    if (list == nullptr)
        return;
    uint8_t* bytes = reinterpret_cast<uint8_t*>(list);
    // Items and size belong together: the size must not exceed the new array's length. Both are
    // set before the list goes into the slot, so a new list is complete when the field first
    // refers to it.
    ScriptingObjectStoreField(bytes + m_ItemsOffset, reinterpret_cast<ScriptingObjectPtr>(info.array));
    std::memcpy(bytes + m_SizeOffset, &info.length, sizeof(int32_t));
    ScriptingObjectStoreField(m_Slot, list);
}

// Makes info describe an array of exactly count elements. Elements of the old array are not
// copied, so the caller has to fill the new one. On failure info is left unchanged.
bool ResizeManagedArray(ArrayInfo& info, int32_t count, ScriptingClassPtr elementClass)
{
    if (count < 0 || elementClass == nullptr)
        return false;
    // Reuse needs an equal length, not just enough room: a list of 3 in an array of 4 is reused
    // for a count of 3 but gets a new array for 4.
    if (info.array != nullptr && info.length == count && ScriptingArrayLength(info.array) >= count)
        return true;
    ScriptingArrayPtr array = ScriptingArrayNew(elementClass, ScriptingClassGetArrayElementSize(elementClass), count);
    if (array == nullptr)
        return false;
    info.array = array;
    info.length = count;
    return true;
}

uint8_t* ManagedArrayElement(ScriptingArrayPtr array, int32_t elementSize, int32_t index)
{
    return static_cast<uint8_t*>(ScriptingArrayGetElementAddress(array, elementSize, index));
}

// Gives the context for running an element's commands. info.array must not be null and index must
// lie within it, as neither is checked here. With create false, a null class element yields a null
// target.
SerializationCommandContext ArrayElementContext(const SerializationCommandContext& context, const ArrayInfo& info,
                                                ScriptingClassPtr elementClass, int32_t index, bool create)
{
    SerializationCommandContext element = context;
    element.arrayInfo = nullptr;
    element.targetClass = elementClass;
    if (ScriptingClassIsValueType(elementClass))
    {
        element.isManagedObject = false;
        // The target is the array itself and the offset leads to the element: for 12-byte
        // elements, index 2 lies 24 bytes past the header. Writes therefore reach the array
        // directly, without a box to copy back.
        element.target = info.array;
        element.valueOffset = kScriptingArrayHeaderSize + index * ScriptingClassGetArrayElementSize(elementClass);
        return element;
    }
    element.isManagedObject = true;
    element.valueOffset = -1;
    ScriptingObjectPtr object = *ScriptingArrayGetObjectElementAddress(info.array, index);
    if (object == nullptr && create)
    {
        object = NewScriptObjectWithDefaultConstructor(elementClass);
        // Stored in the array at once; otherwise the values read into the new object would be lost
        // to the array.
        if (object != nullptr)
            ScriptingArraySetObject(info.array, index, object);
    }
    element.target = object;
    return element;
}

// Loads the object in a class-type field. With create set, a null field is filled and the new
// object stored in its slot, so a later call returns the same one. The result can still be null,
// without a target or when creation fails.
ScriptingObjectPtr NestedClassObject(const SerializationCommandContext& context, const SerializationCommand& command,
                                     bool create)
{
    if (context.target == nullptr)
        return nullptr;
    uint8_t* slot = context.FieldAddress(command);
    ScriptingObjectPtr object = ScriptingObjectLoadField(slot);
    if (object == nullptr && create)
    {
        object = NewScriptObjectWithDefaultConstructor(command.fieldClass);
        if (object != nullptr)
            ScriptingObjectStoreField(slot, object);
    }
    return object;
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                    InstructionFlags flags)
{
    if (instanceID == 0)
        return nullptr;
    // On the loading thread the lookup has to be the thread-safe one; elsewhere the reference is
    // resolved through PPtr.
    Object* object = (flags & kTransferLoadingThread) != 0 ? InstanceIDToObjectThreadSafe(instanceID, true)
                                                           : PPtr<Object>(instanceID).Resolve();
    if (object == nullptr)
        return nullptr;
    // An existing wrapper comes first, so that an object does not get a second one. It is returned
    // without comparing its class with expectedClass.
    if (ScriptingObjectPtr live = GetLiveScriptingWrapper(object->GetScriptHandle()))
        return live;
    // A script component's script object is the instance of its own class, made when its script is
    // bound: a wrapper of the field's class would take that place and be dropped at the binding.
    if (object->CreatesOwnScriptObject() || expectedClass == nullptr || ScriptingClassIsAbstract(expectedClass))
        return nullptr;
    // The wrapper is of the object's own class when it fits the field (a rectangle in a Transform field
    // is a RectTransform), as every other way to a wrapper makes it: it is the one the object keeps.
    ScriptingClassPtr own = FindScriptClassForNativeType(object->GetTypeRecord());
    // If the object's own class is unknown, or is not expectedClass or derived from it, the
    // wrapper is made of expectedClass instead.
    const bool ownFits = own != nullptr && (own == expectedClass || ScriptingClassIsSubclassOf(own, expectedClass));
    return ScriptingObjectNewWithNativeObject(ownFits ? own : expectedClass, object);
}

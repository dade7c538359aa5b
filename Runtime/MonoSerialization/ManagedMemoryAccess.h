#pragma once
// What the script-field commands need of managed memory beyond the runtime access layer: arrays and
// generic lists behind a field (ScriptingArrayAccessor), arrays of a new length, the contexts of
// array elements, objects made with their default constructor, and the script wrapper of an instance
// ID. Every store into managed memory is counted (ScriptingObjectStoreField, ScriptingArraySetObject).
//
// Any thread attached to the script runtime; objects made here belong to the calling thread's
// deferred-release list until something stores them.
#include "Runtime/MonoSerialization/SerializationCommand.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/TransferFlags.h"

// A new instance whose default script constructor has run (a throwing constructor is logged and the
// object kept). Null when the class cannot be instantiated.
ScriptingObjectPtr NewScriptObjectWithDefaultConstructor(ScriptingClassPtr klass);

// The array or generic list held by an array command's field. For a list the field holds the list
// object: the array is its items field and the length its size field; a null list field gets a new
// list (default constructor) that is stored only by Write.
class ScriptingArrayAccessor
{
public:
    ScriptingArrayAccessor(const SerializationCommandContext& context, const SerializationCommand& command);

    // The field's array and length; {null, -1} for a null field (or no target).
    ArrayInfo Read() const;
    // Stores the array into the field (a list: items and size, then the list into the field).
    void Write(const ArrayInfo& info);

private:
    uint8_t* m_Slot = nullptr; // the field's address; null without a target
    bool m_IsList = false;
    ScriptingClassPtr m_ListClass = nullptr;
    int32_t m_ItemsOffset = 16;
    int32_t m_SizeOffset = 24;
};

// A new zeroed array of count elements of elementClass into info when its length differs from count
// (the old elements are not kept); an array of the right length stays. False when no array can be made.
bool ResizeManagedArray(ArrayInfo& info, int32_t count, ScriptingClassPtr elementClass);
// The element's storage (32-byte array header, then index times the element size).
uint8_t* ManagedArrayElement(ScriptingArrayPtr array, int32_t elementSize, int32_t index);

// The context of element index of an array of a serializable class: a value-type element inline in
// the array's storage; a class element as its object, created (default constructor) and stored into
// the array when null and create is set. Its target is null when there is no object.
SerializationCommandContext ArrayElementContext(const SerializationCommandContext& context, const ArrayInfo& info,
                                                ScriptingClassPtr elementClass, int32_t index, bool create);

// The nested target of a class-type field: its object, or a new one (default constructor) stored into
// the field when it is null and create is set.
ScriptingObjectPtr NestedClassObject(const SerializationCommandContext& context, const SerializationCommand& command,
                                     bool create);

// The script object that stands for an instance ID: null for 0 and for an object that cannot be
// found; the native object's live wrapper, else (unless the object makes its own script object, as
// script components do: null then) a new wrapper linked to it, of the object's own script class when
// that is expectedClass or derives from it, else of expectedClass. With
// kTransferLoadingThread the object is looked up through the loading thread's registry path.
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID, ScriptingClassPtr expectedClass,
                                                    InstructionFlags flags);

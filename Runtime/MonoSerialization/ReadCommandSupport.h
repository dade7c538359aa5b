#pragma once
// What every reader's commands do with a field's value once the reader has given it: the managed
// array resized and filled, the fixed buffer, strings, native values and object references stored,
// the GUI styles' hook, the array-field command and the callback
// command. How the value is read, and whether it was there (a named reader's found member, a stream
// still whole), stays with each reader's own commands. Include only from the command files.
#include "Runtime/MonoSerialization/CommandSupport.h"

#include <algorithm>
#include <cstring>

namespace CommandSupport
{
// Elements of a value row copied into the field's array; an array whose elements have another layout
// keeps what it holds.
template <class T>
void StoreElements(const SerializationCommand& command, SerializationCommandContext& context,
                   const dynamic_array<T>& elements)
{
    if (context.arrayInfo == nullptr || ElementSize(command.elementClass) != static_cast<int32_t>(sizeof(T)))
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(elements.size()), command.elementClass))
        return;
    if (!elements.empty())
        std::memcpy(ElementData(info, sizeof(T)), elements.data(), elements.size() * sizeof(T));
}

// As many elements as the fixed buffer holds, the rest of it as it was.
template <class T>
void StoreFixedBuffer(const SerializationCommand& command, SerializationCommandContext& context,
                      const dynamic_array<T>& elements)
{
    if (context.target == nullptr)
        return;
    const size_t capacity = static_cast<size_t>(ElementSize(command.fieldClass)) / sizeof(T);
    const size_t count = std::min(capacity, elements.size());
    if (count > 0)
        std::memcpy(context.FieldAddress(command), elements.data(), count * sizeof(T));
}

void StoreStrings(const SerializationCommand& command, SerializationCommandContext& context,
                  const dynamic_array<core::string>& texts);

// A class value replaces the native value behind the field's object (made when the field is null).
template <class N> void StoreNative(const SerializationCommand& command, SerializationCommandContext& context, const N& value)
{
    if (N* native = NativeOf<N>(NestedClassObject(context, command, true)))
        *native = value;
}

// One native value per element; the array's null elements get their objects first.
template <class N>
void StoreNativeElements(const SerializationCommand& command, SerializationCommandContext& context,
                         const dynamic_array<N>& values)
{
    if (context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(values.size()), command.elementClass))
        return;
    for (int32_t i = 0; i < info.length; ++i)
    {
        SerializationCommandContext element = ArrayElementContext(context, info, command.elementClass, i, true);
        if (N* native = NativeOf<N>(static_cast<ScriptingObjectPtr>(element.target)))
            *native = values[static_cast<size_t>(i)];
    }
}

// The script object of each reference (objectOf(reference)) stored as the array's elements.
template <class Reference, class ObjectOf>
void StoreReferencedObjects(const SerializationCommand& command, SerializationCommandContext& context,
                            const dynamic_array<Reference>& references, ObjectOf&& objectOf)
{
    if (context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(references.size()), command.elementClass))
        return;
    for (size_t i = 0; i < references.size(); ++i)
        ScriptingArraySetObject(info.array, static_cast<int32_t>(i), objectOf(references[i]));
}

// The GUI styles' after-deserialize hook on each element of the field's array.
void CallGUIStylesAfterDeserialize(const SerializationCommandContext& context);

// The array-field command: the element command runs over the field's array, which is stored back
// unless it stayed null. nullListIsEmpty: a null generic list is first replaced by the empty list
// its default constructor makes.
void RunArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context,
                          bool nullListIsEmpty);

// Before-serialize callbacks do not run on reads, nor any when the reader's flags say so.
template <class Reader> void InvokeReadCallback(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (command.isBeforeSerializeCallback || context.GetTransfer<Reader>().HasFlag(kTransferNoScriptCallbacks))
        return;
    InvokeCallback(command, context);
}
} // namespace CommandSupport

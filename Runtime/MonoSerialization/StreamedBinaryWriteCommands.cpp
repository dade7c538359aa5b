// The StreamedBinaryWrite commands of script objects: each writes one field's value straight from
// managed memory, in command-list order, without names or types. Writing replaces a null nested-class
// field (and a null element of an array of nested classes) by a new default instance, and enters
// every object met through "SerializeReference" fields into the transfer's registry.
#include "Runtime/MonoSerialization/CommandSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace StreamedBinaryWriteCommandsCpp
{
using namespace CommandSupport;
using Writer = StreamedBinaryWrite;

// A null target still writes a value: the value-initialized scratch takes the field's place. The
// stream carries no names, so a skipped field would shift everything behind it.
template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer& transfer = context.GetTransfer<Writer>();
    T scratch{};
    T* value = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : &scratch;
    TransferValueTraits<T>::Transfer(*value, transfer);
    // Padding is part of the layout. A reader has to align after the same types, or it takes the
    // next field from the wrong offset.
    if constexpr (kAlignsAfter<T>)
        transfer.Align();
}

// The layout is a 4-byte count, the elements, then padding. Three elements of a memcpyable
// two-byte type give 4 + 6 bytes before Align. The padding comes once after the last element, not
// between elements.
template <class T> void WriteElements(Writer& transfer, T* elements, int32_t count)
{
    transfer.GetCachedWriter().Write(count);
    if constexpr (TransferValueTraits<T>::kIsMemcpyable)
    {
        // The pointer may be null when the count is zero, as FixedBuffer passes it without a
        // target, so the block write is skipped then.
        if (count > 0)
            transfer.GetCachedWriter().Write(elements, static_cast<size_t>(count) * sizeof(T));
    }
    else
    {
        for (int32_t i = 0; i < count; ++i)
            TransferValueTraits<T>::Transfer(elements[i], transfer);
    }
    transfer.Align();
}

template <class T> void Array(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ArrayInfo& info = *context.arrayInfo;
    // The elements are reached by stepping a T pointer through managed memory, which works only if
    // the managed element size equals sizeof(T). On a mismatch, as for a null array, the count
    // becomes 0 and an empty array is written.
    const int32_t count = info.array != nullptr && ElementSize(command.elementClass) == sizeof(T) ? info.length : 0;
    WriteElements(context.GetTransfer<Writer>(), reinterpret_cast<T*>(ElementData(info, sizeof(T))), count);
}

template <class T> void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The length comes from the size of the buffer struct: 16 bytes read as int32_t give 16 / 4 =
    // 4 elements. Without a target the count is 0, so an empty array is written, where Field would
    // write a default value.
    const int32_t count = context.target != nullptr ? ElementSize(command.fieldClass) / static_cast<int32_t>(sizeof(T)) : 0;
    // The elements lie inline in the object, so the field's address is already that of the first
    // element and no reference is loaded.
    T* elements = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : nullptr;
    WriteElements(context.GetTransfer<Writer>(), elements, count);
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A missing target yields an empty string, which is still transferred so that the field keeps
    // its place in the stream.
    core::string text = context.target != nullptr ? ScriptStringToEngine(ScriptingObjectLoadField(context.FieldAddress(command)))
                                                  : core::string(kMemTempAlloc);
    TransferValueTraits<core::string>::Transfer(text, context.GetTransfer<Writer>());
}

void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ArrayInfo& info = *context.arrayInfo;
    Writer& transfer = context.GetTransfer<Writer>();
    const int32_t count = info.array != nullptr ? info.length : 0;
    transfer.GetCachedWriter().Write(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Each element is converted into its own temporary engine string, which lives for one pass
        // of the loop.
        core::string text = ScriptStringToEngine(*ScriptingArrayGetObjectElementAddress(info.array, i));
        TransferValueTraits<core::string>::Transfer(text, transfer);
    }
    transfer.Align();
}

// The value of a wrapper object; a default value for null (written as a new instance would be).
template <class N> N NativeValueOf(ScriptingObjectPtr wrapper)
{
    // The value is returned by copy, so the callers' transfers work on a local object and not on
    // the one the wrapper holds.
    if (N* native = NativeOf<N>(wrapper))
        return *native;
    return N();
}

template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // A missing target and a null field take the same path: both give a null wrapper, for which
    // NativeValueOf supplies a default value.
    ScriptingObjectPtr wrapper =
        context.target != nullptr ? ScriptingObjectLoadField(context.FieldAddress(command)) : nullptr;
    N value = NativeValueOf<N>(wrapper);
    TransferValueTraits<N>::Transfer(value, context.GetTransfer<Writer>());
}

template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ArrayInfo& info = *context.arrayInfo;
    Writer& transfer = context.GetTransfer<Writer>();
    const int32_t count = info.array != nullptr ? info.length : 0;
    transfer.GetCachedWriter().Write(count);
    for (int32_t i = 0; i < count; ++i)
    {
        // Null elements keep their place: for three elements with a null in the middle, the count
        // is 3 and the second value written is a default N.
        N value = NativeValueOf<N>(*ScriptingArrayGetObjectElementAddress(info.array, i));
        TransferValueTraits<N>::Transfer(value, transfer);
    }
    transfer.Align();
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The field is stored as a reference, not as the contents of the object it points to. Without
    // a target the ID is 0.
    int32_t instanceID = context.target != nullptr
                             ? GetInstanceIDFromScriptingWrapper(ScriptingObjectLoadField(context.FieldAddress(command)))
                             : 0;
    context.GetTransfer<Writer>().TransferReference(instanceID, false);
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ArrayInfo& info = *context.arrayInfo;
    Writer& transfer = context.GetTransfer<Writer>();
    const int32_t count = info.array != nullptr ? info.length : 0;
    transfer.GetCachedWriter().Write(count);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t instanceID = GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(info.array, i));
        transfer.TransferReference(instanceID, false);
    }
    transfer.Align();
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The nested commands sit in the list shared with the outer run. They have to be taken out
    // here, or that run would go on to execute them against the outer object.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    RunSerializationCommands(nested, NestedFieldTarget(command, context));
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The span is taken once, before the length is looked at, so an empty array consumes its
    // nested commands too. The same span then runs for each element: two plain nested commands and
    // three elements make six calls.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    const ArrayInfo& info = *context.arrayInfo;
    const int32_t count = info.array != nullptr ? info.length : 0;
    context.GetTransfer<Writer>().GetCachedWriter().Write(count);
    for (int32_t i = 0; i < count; ++i)
        RunSerializationCommands(nested, ArrayElementContext(context, info, command.elementClass, i, true));
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer& transfer = context.GetTransfer<Writer>();
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    ScriptingObjectPtr object = context.target != nullptr ? ScriptingObjectLoadField(context.FieldAddress(command)) : nullptr;
    // Only the id enters the stream here, not the object's data. A null object is also passed to
    // the registry, which decides its id; -1 is written when the transfer has no registry.
    int32_t id = registry != nullptr ? registry->GetOrAssignId(object) : -1;
    transfer.GetCachedWriter().Write(id);
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer& transfer = context.GetTransfer<Writer>();
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    const ArrayInfo& info = *context.arrayInfo;
    const int32_t count = info.array != nullptr ? info.length : 0;
    transfer.GetCachedWriter().Write(count);
    // The count and the ids are 4 bytes each, so three elements take 16 bytes and the loop needs
    // no closing Align.
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr object = *ScriptingArrayGetObjectElementAddress(info.array, i);
        int32_t id = registry != nullptr ? registry->GetOrAssignId(object) : -1;
        transfer.GetCachedWriter().Write(id);
    }
}

void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    // After-deserialize callbacks have no part in a write, and the transfer flag turns off the
    // remaining ones. A callback runs at its place in the command list, so only fields written
    // later can show what it changed.
    if (command.isAfterDeserializeCallback || context.GetTransfer<Writer>().HasFlag(kTransferNoScriptCallbacks))
        return;
    InvokeCallback(command, context);
}

// Never writes the container back: a null field stays null and is written as an empty array.
void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    ArrayInfo info = ScriptingArrayAccessor(context, command).Read();
    // A negative length is turned into a null array of length 0, so the element commands need no
    // check of their own for it.
    if (info.length < 0)
        info = ArrayInfo{nullptr, 0};
    SerializationCommandContext inner = context;
    // The copied context points at the local info, which is valid only during the elementExecute
    // call below. The commands pointer is copied as well, so nested commands taken through the
    // copy are also taken from the outer list.
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
}
} // namespace StreamedBinaryWriteCommandsCpp

void FillStreamedBinaryWriteTraits(TransferFunctionScriptingTraits& table)
{
    using namespace StreamedBinaryWriteCommandsCpp;
    // The rows are indexed by TraitsRow and have to be complete before FillTraitsRows carries them
    // into the table.
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
    const RowFunctions guiStyle{&NativeField<GUIStyleData>, &NativeArray<GUIStyleData>, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

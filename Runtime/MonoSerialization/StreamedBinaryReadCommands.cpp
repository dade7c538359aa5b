// The StreamedBinaryRead commands of script objects: each reads one field's bytes from the stream
// and stores the value straight into managed memory. Counts are checked against the bytes left
// before anything is allocated: a count the data cannot hold marks the reader damaged and leaves the
// field as it was (the reader then yields zeros).
#include "Runtime/MonoSerialization/ReadCommandSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <algorithm>

namespace StreamedBinaryReadCommandsCpp
{
using namespace CommandSupport;
using Reader = StreamedBinaryRead;

// Commands that build a managed value ask this between reading and storing, so data that ends too
// early does not replace what the field held.
bool IsDamaged(Reader& transfer)
{
    return transfer.GetCachedReader().IsOutOfBounds();
}

// A count of elements that take at least minimumSize bytes each is possible when the bytes left can
// hold them; otherwise the reader is marked damaged.
bool AcceptCount(Reader& transfer, int32_t count, size_t minimumSize)
{
    CachedReader& reader = transfer.GetCachedReader();
    // Dividing the bytes left avoids the overflow that count times size could cause. With 100
    // bytes left and 4 per element the limit is 25, so 26 is refused. Raising the size to at least
    // 1 prevents a division by zero.
    if (count < 0 || (count > 0 && static_cast<size_t>(count) > reader.GetBytesLeft() / std::max<size_t>(minimumSize, 1)))
    {
        // No buffer can hold a block of that size, so the check is bound to fail, and that failure
        // is what marks the reader.
        reader.CheckBounds(reader.GetAbsolutePosition(), ~size_t(0));
        return false;
    }
    // Reading the count may itself have run past the end, and a count of 0 passes the test above,
    // so the state is asked once more.
    return !reader.IsOutOfBounds();
}

template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    T scratch{};
    // Without a target the value goes to a scratch variable: the bytes must be consumed anyway, or
    // the next field would start at the wrong position.
    T* value = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : &scratch;
    TransferValueTraits<T>::Transfer(*value, transfer);
    // Decided at compile time per type; the padding has to be skipped here just as it was written,
    // or later fields would shift.
    if constexpr (kAlignsAfter<T>)
        transfer.Align();
}

// Reads everything into a temporary native array first, so the managed array is touched only once
// the whole content has arrived.
template <class T> void Array(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    TransferValueTraits<dynamic_array<T>>::Transfer(elements, transfer);
    if (!IsDamaged(transfer))
        StoreElements(command, context, elements);
}

template <class T> void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    TransferValueTraits<dynamic_array<T>>::Transfer(elements, transfer);
    if (!IsDamaged(transfer))
        StoreFixedBuffer(command, context, elements);
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    core::string text(kMemTempAlloc);
    TransferValueTraits<core::string>::Transfer(text, transfer);
    // Tested after the read, so that a missing target still moves the stream past the text.
    if (IsDamaged(transfer) || context.target == nullptr)
        return;
    // A managed reference is stored through the runtime and not by a plain memory write as in
    // Field.
    ScriptingObjectStoreField(context.FieldAddress(command), StringObject(text));
}

void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<core::string> texts(kMemTempAlloc);
    TransferValueTraits<dynamic_array<core::string>>::Transfer(texts, transfer);
    if (!IsDamaged(transfer))
        StoreStrings(command, context, texts);
}

// For types whose managed form differs from the stored one: the data is read into a native value,
// which StoreNative then carries over.
template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    N value;
    TransferValueTraits<N>::Transfer(value, transfer);
    if (!IsDamaged(transfer))
        StoreNative(command, context, value);
}

template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<N> values(kMemTempAlloc);
    TransferValueTraits<dynamic_array<N>>::Transfer(values, transfer);
    if (!IsDamaged(transfer))
        StoreNativeElements(command, context, values);
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    int32_t instanceID = 0;
    // The stream holds a file ID and a path ID; the transfer turns them into an instance ID, from
    // which the script wrapper is obtained below.
    transfer.TransferReference(instanceID, false);
    if (IsDamaged(transfer) || context.target == nullptr)
        return;
    ScriptingObjectStoreField(context.FieldAddress(command),
                              GetScriptingWrapperForInstanceID(instanceID, command.elementClass, transfer.GetFlags()));
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<StoredObjectReference> references(kMemTempAlloc);
    TransferValueTraits<dynamic_array<StoredObjectReference>>::Transfer(references, transfer);
    if (IsDamaged(transfer))
        return;
    StoreReferencedObjects(command, context, references, [&](const StoredObjectReference& reference) {
        return GetScriptingWrapperForInstanceID(reference.instanceID, command.elementClass, transfer.GetFlags());
    });
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The nested commands sit right behind this one in the same list. Taking them moves the runner
    // past them; otherwise they would run again as fields of the outer object.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    RunSerializationCommands(nested, NestedFieldTarget(command, context));
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    // Taken before any early return, because the runner must skip these commands even when the
    // array is refused.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    int32_t count = 0;
    TransferValueTraits<int32_t>::Transfer(count, transfer);
    // The stored size of a nested element is not known here, so 1 byte is the lower bound: with
    // 100 bytes left a count of 101 is refused.
    if (!AcceptCount(transfer, count, 1) || context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, count, command.elementClass))
        return;
    // The same commands run for each index against a different element. Damage ends the loop
    // early, leaving the remaining elements as the resize made them.
    for (int32_t i = 0; i < count && !IsDamaged(transfer); ++i)
        RunSerializationCommands(nested, ArrayElementContext(context, info, command.elementClass, i, true));
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    int32_t id = 0;
    TransferValueTraits<int32_t>::Transfer(id, transfer);
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    // The field's place in the stream holds just an id. The registry is told where the object
    // belongs and fills in the reference later.
    if (!IsDamaged(transfer) && registry != nullptr && context.target != nullptr)
        registry->RecordFieldFixup(id, context, command.offset);
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    int32_t count = 0;
    TransferValueTraits<int32_t>::Transfer(count, transfer);
    // Each element is exactly one 32-bit id, so the bound is tighter than for nested classes: 100
    // bytes allow at most 25.
    if (!AcceptCount(transfer, count, sizeof(int32_t)) || context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, count, command.elementClass))
        return;
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    for (int32_t i = 0; i < count; ++i)
    {
        int32_t id = 0;
        // Ids are read even without a registry, which keeps the stream in step for the fields that
        // follow.
        TransferValueTraits<int32_t>::Transfer(id, transfer);
        if (registry != nullptr && !IsDamaged(transfer))
            registry->RecordElementFixup(id, info.array, i);
    }
}

void GUIStyleField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The data must be in place before the script object's own follow-up call, since that call
    // works on what the field now holds.
    NativeField<GUIStyleData>(command, context);
    if (context.target != nullptr)
        CallGUIStyleAfterDeserialize(ScriptingObjectLoadField(context.FieldAddress(command)));
}

void GUIStyleArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    NativeArray<GUIStyleData>(command, context);
    CallGUIStylesAfterDeserialize(context);
}

void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadCallback<Reader>(command, context);
}

void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Elements narrower than the alignment can leave the stream at an odd position, so it is
    // aligned once after the whole array, not per element.
    RunArrayFieldCommand(command, context, false);
    context.GetTransfer<Reader>().Align();
}
} // namespace StreamedBinaryReadCommandsCpp

void FillStreamedBinaryReadTraits(TransferFunctionScriptingTraits& table)
{
    using namespace StreamedBinaryReadCommandsCpp;
    // Indexed by TraitsRow. The two macros fill the raw and native rows; strings have their own
    // functions and are set by hand. A null third entry means no fixed-buffer form, which the
    // command builder tests before choosing a row.
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
    const RowFunctions guiStyle{&GUIStyleField, &GUIStyleArray, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

// The SafeBinaryRead commands of script objects: every field is looked up by name and type in the
// stored type tree and read into a native temporary first; managed memory is touched only when the
// field was stored (a missing field keeps its value, a field stored with another type goes through
// the reader's conversion). Counts come from the stored data and are checked by the reader.
#include "Runtime/MonoSerialization/ReadCommandSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/SafeBinaryRead.h"

#include <cstring>

namespace SafeBinaryReadCommandsCpp
{
using namespace CommandSupport;
using Reader = SafeBinaryRead;

// Seeds the temporary with the field's present bytes and copies it back only after a successful
// read, so any part of T the reader leaves alone returns unchanged.
template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    T value{};
    // Without an instance, value stays value-initialised; the transfer still runs and its result
    // is dropped.
    if (context.target != nullptr)
        std::memcpy(&value, context.FieldAddress(command), sizeof(T));
    transfer.Transfer(value, command.name);
    if (transfer.DidReadLastField() && context.target != nullptr)
        std::memcpy(context.FieldAddress(command), &value, sizeof(T));
}

// The temporary starts empty rather than from the managed array, so StoreElements gets nothing but
// what the reader delivered.
template <class T> void Array(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    transfer.Transfer(elements, command.name);
    if (transfer.DidReadLastField())
        StoreElements(command, context, elements);
}

// Same read as Array; just the store step differs, since the elements go to StoreFixedBuffer
// instead of StoreElements.
template <class T> void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    transfer.Transfer(elements, command.name);
    if (transfer.DidReadLastField())
        StoreFixedBuffer(command, context, elements);
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    core::string text(kMemTempAlloc);
    transfer.Transfer(text, command.name);
    // The slot holds a managed reference, so it is written through the runtime's store function
    // and not with memcpy as in Field. The string object is created only once both checks have
    // passed.
    if (transfer.DidReadLastField() && context.target != nullptr)
        ScriptingObjectStoreField(context.FieldAddress(command), StringObject(text));
}

void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<core::string> texts(kMemTempAlloc);
    transfer.Transfer(texts, command.name);
    if (transfer.DidReadLastField())
        StoreStrings(command, context, texts);
}

template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    // Unlike Field, the value is not seeded from the managed side: whatever the reader leaves
    // unset keeps what N's default constructor gave it.
    N value;
    transfer.Transfer(value, command.name);
    if (transfer.DidReadLastField())
        StoreNative(command, context, value);
}

template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<N> values(kMemTempAlloc);
    transfer.Transfer(values, command.name);
    if (transfer.DidReadLastField())
        StoreNativeElements(command, context, values);
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    StoredObjectReference reference;
    transfer.Transfer(reference, command.name);
    // The stored instance ID becomes a wrapper object only here. For a field that is no array,
    // elementClass is the field's own class, so it is the right class to ask for.
    if (transfer.DidReadLastField() && context.target != nullptr)
        ScriptingObjectStoreField(context.FieldAddress(command),
                                  GetScriptingWrapperForInstanceID(reference.instanceID, command.elementClass,
                                                                   transfer.GetFlags()));
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<StoredObjectReference> references(kMemTempAlloc);
    transfer.Transfer(references, command.name);
    if (!transfer.DidReadLastField())
        return;
    // The lambda holds references to command and transfer, so it must be called before
    // StoreReferencedObjects returns and not be kept.
    StoreReferencedObjects(command, context, references, [&](const StoredObjectReference& reference) {
        return GetScriptingWrapperForInstanceID(reference.instanceID, command.elementClass, transfer.GetFlags());
    });
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    // The target is resolved first: a null class field gets its instance even when it is not stored.
    const SerializationCommandContext inner = NestedFieldTarget(command, context);
    // Must come before any return: taking the span moves the running list past the nested
    // commands. With nestedCommandCount 3, next advances by 3; otherwise the outer loop would run
    // those three against the outer target.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    const int result = transfer.BeginTransfer(command.name, command.typeName, nullptr, true);
    // An absent field opened no transfer, so this path must skip EndTransfer; any other result has
    // to reach it.
    if (result == SafeBinaryRead::kFieldAbsent)
        return;
    // A result that is present but not positive opens the transfer without running the nested
    // commands, and so does a missing target.
    if (result > 0 && inner.target != nullptr)
        RunSerializationCommands(nested, inner);
    transfer.EndTransfer();
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    // Taken once, even if the array turns out absent or empty. RunSerializationCommands receives
    // the span by value, so each element starts again at the first nested command.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    const int result = transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, true);
    if (result == SafeBinaryRead::kFieldAbsent)
        return;
    // Needs a context whose arrayInfo is set, as element commands have; it is dereferenced
    // unconditionally.
    ArrayInfo& info = *context.arrayInfo;
    // Length -1 means there is no array yet and counts as 0; a list of 4 passes 4 in.
    int32_t size = info.length < 0 ? 0 : info.length;
    if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", size) != SafeBinaryRead::kFieldAbsent)
    {
        // If the resize fails the elements are skipped, but both End calls below still run, which
        // keeps the reader's nesting balanced.
        if (ResizeManagedArray(info, size, command.elementClass))
        {
            // The bounds test ends the loop once the reader has run past its data, so a large
            // stored count does not keep it going.
            for (int32_t i = 0; i < size && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                const int element = transfer.BeginTransfer("data", command.elementTypeName, nullptr, true);
                // No transfer was opened for this element, so it goes on without EndTransfer and
                // runs no commands for it.
                if (element == SafeBinaryRead::kFieldAbsent)
                    continue;
                // Built anew for each index, after the resize, so that it refers to the array info
                // as it stands now.
                SerializationCommandContext target = ArrayElementContext(context, info, command.elementClass, i, true);
                if (element > 0 && target.target != nullptr)
                    RunSerializationCommands(nested, target);
                transfer.EndTransfer();
            }
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

// Reads the "id" of a "managedReference" record; false when it is not stored.
bool ReadReferenceId(Reader& transfer, const char* name, int32_t& id)
{
    // Opens the record under the given name; the number itself lies one level deeper, as its "id"
    // child.
    const int result = transfer.BeginTransfer(name, "managedReference", nullptr, true);
    if (result == SafeBinaryRead::kFieldAbsent)
        return false;
    if (result > 0)
        transfer.Transfer(id, "id");
    transfer.EndTransfer();
    // Tells whether the record could be entered; both callers start id at 0 before the call.
    return result > 0;
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    int32_t id = 0;
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    // The object is not stored here: the registry is given the id and the place of the field.
    // ReadReferenceId stands first in the condition, so the record is read even without a registry
    // or a target.
    if (ReadReferenceId(transfer, command.name, id) && registry != nullptr && context.target != nullptr)
        registry->RecordFieldFixup(id, context, command.offset);
}

// Walks the array as NestedArray does, but each element yields an id for the registry instead of
// running nested commands.
void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    const int result = transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, true);
    if (result == SafeBinaryRead::kFieldAbsent)
        return;
    ArrayInfo& info = *context.arrayInfo;
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    int32_t size = info.length < 0 ? 0 : info.length;
    if (result > 0 && transfer.BeginArrayTransfer("Array", "Array", size) != SafeBinaryRead::kFieldAbsent)
    {
        if (ResizeManagedArray(info, size, command.elementClass))
        {
            for (int32_t i = 0; i < size && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            {
                // Each item wraps its record: "data" is entered first, then ReadReferenceId enters
                // "reference" inside it, so two transfers are open while the id is read.
                const int element = transfer.BeginTransfer("data", "ManagedRefArrayItem", nullptr, true);
                if (element == SafeBinaryRead::kFieldAbsent)
                    continue;
                int32_t id = 0;
                // id is declared inside the loop, so no element can inherit the one before. The
                // fixup is recorded by array and index, with info.array read after the resize.
                if (element > 0 && ReadReferenceId(transfer, "reference", id) && registry != nullptr)
                    registry->RecordElementFixup(id, info.array, i);
                transfer.EndTransfer();
            }
        }
        transfer.EndArrayTransfer();
    }
    transfer.EndTransfer();
}

void GUIStyleField(const SerializationCommand& command, SerializationCommandContext& context)
{
    NativeField<GUIStyleData>(command, context);
    // DidReadLastField still speaks of the style read by NativeField, so no other transfer may
    // come between. The object is loaded from the field after the store, and the callback gets
    // what the field holds now.
    if (context.GetTransfer<Reader>().DidReadLastField() && context.target != nullptr)
        CallGUIStyleAfterDeserialize(ScriptingObjectLoadField(context.FieldAddress(command)));
}

void GUIStyleArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    NativeArray<GUIStyleData>(command, context);
    // Relies on the same order as GUIStyleField: the check must directly follow the array's own
    // read.
    if (context.GetTransfer<Reader>().DidReadLastField())
        CallGUIStylesAfterDeserialize(context);
}

// Binds the shared callback code to this reader, giving callback commands the same signature as
// field commands so that one executor loop runs both.
void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    InvokeReadCallback<Reader>(command, context);
}

void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    RunArrayFieldCommand(command, context, false);
}
} // namespace SafeBinaryReadCommandsCpp

// Collects the functions per TraitsRow in a local array, then hands them to the table. The rows
// must be filled before FillTraitsRows reads them.
void FillSafeBinaryReadTraits(TransferFunctionScriptingTraits& table)
{
    using namespace SafeBinaryReadCommandsCpp;
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
    // Styles travel beside the rows through their own pointer. Like strings, they have a field and
    // an array function and leave the third entry null.
    const RowFunctions guiStyle{&GUIStyleField, &GUIStyleArray, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

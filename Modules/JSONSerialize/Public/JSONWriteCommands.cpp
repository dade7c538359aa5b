// The JSON-write commands of script objects: each writes its field straight from managed memory where
// the script layout is the native one (scalars, value structs, arrays, list backing arrays and fixed
// buffers) and through a temporary engine value otherwise.
#include "Modules/JSONSerialize/Public/JSONWriteCommands.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/JSONSerialize/Public/JSONWriteValueTypes.h"
#include "Runtime/MonoSerialization/CommandSupport.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace JSONWriteCommandsCpp
{
using namespace CommandSupport;
using Writer = JSONWrite;

// Reads the field in place, so T must have the same memory layout as the script field. Without a
// target the value-initialised scratch is written, which keeps the field's name in the output.
template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    T scratch{};
    const T* value = context.target != nullptr ? reinterpret_cast<const T*>(context.FieldAddress(command)) : &scratch;
    context.GetTransfer<Writer>().Transfer(*value, command.name, command.metaFlags);
}

// Expects context.arrayInfo to be set, as ArrayFieldCommand does before it calls an element
// function. A null array or an element size that differs from T still writes the field, as an
// empty array.
template <class T> void Array(const SerializationCommand& command, SerializationCommandContext& context)
{
    const ArrayInfo& info = *context.arrayInfo;
    // The elements are read with a stride of sizeof(T). If T had 8 bytes and the script elements
    // 4, the loop would run past the end of the array, so the sizes must agree.
    const bool fits = info.array != nullptr && ElementSize(command.elementClass) == static_cast<int32_t>(sizeof(T));
    const size_t count = fits ? static_cast<size_t>(info.length) : 0;
    const T* elements = fits ? reinterpret_cast<const T*>(ElementData(info, sizeof(T))) : nullptr;
    context.GetTransfer<Writer>().TransferArray(elements, count, command.name, command.metaFlags);
}

template <class T> void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    const bool present = context.target != nullptr;
    // The size of the field's class covers the whole buffer, which lies inside the object rather
    // than in a managed array. A 32-byte buffer of 4-byte elements gives 8.
    const size_t count = present ? static_cast<size_t>(ElementSize(command.fieldClass)) / sizeof(T) : 0;
    const T* elements = present ? reinterpret_cast<const T*>(context.FieldAddress(command)) : nullptr;
    context.GetTransfer<Writer>().TransferArray(elements, count, command.name, command.metaFlags);
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // The converted text lives until the end of the function, which is long enough because the
    // writer copies it into the document.
    core::string text = context.target != nullptr
                            ? ScriptStringToEngine(ScriptingObjectLoadField(context.FieldAddress(command)))
                            : core::string(kMemTempAlloc);
    context.GetTransfer<Writer>().TransferString(text, command.name, command.metaFlags);
}

void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<core::string> texts(kMemTempAlloc);
    // Script strings do not have the layout of core::string, so the elements are converted into a
    // temporary array first.
    ScriptStringArrayToEngine(*context.arrayInfo, texts);
    context.GetTransfer<Writer>().TransferVector(texts, command.name, command.metaFlags);
}

// The object a class-type field refers to; for a null field (or no target) a new default instance that
// lives for this write only.
ScriptingObjectPtr FieldObjectOrNew(const SerializationCommandContext& context, const SerializationCommand& command)
{
    ScriptingObjectPtr object = context.target != nullptr ? NestedClassObject(context, command, false) : nullptr;
    return object != nullptr ? object : NewScriptObjectWithDefaultConstructor(command.fieldClass);
}

template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    N value;
    // If no native object is found, value keeps its default-constructed state and is still
    // written.
    if (N* native = NativeOf<N>(FieldObjectOrNew(context, command)))
        value = *native;
    context.GetTransfer<Writer>().Transfer(value, command.name, command.metaFlags);
}

template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<N> values(kMemTempAlloc);
    // The counterpart of NativeField for arrays: the native values are collected in a temporary
    // array, which the writer then reads like any other.
    ScriptObjectArrayToNative(*context.arrayInfo, values);
    context.GetTransfer<Writer>().TransferVector(values, command.name, command.metaFlags);
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    JSONObjectReference reference;
    // Without a target the reference keeps its default instance ID.
    if (context.target != nullptr)
        reference.instanceID =
            GetInstanceIDFromScriptingWrapper(ScriptingObjectLoadField(context.FieldAddress(command)));
    context.GetTransfer<Writer>().Transfer(reference, command.name, command.metaFlags);
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    EngineObjectArrayToReferences(*context.arrayInfo, instanceIDs);
    // The IDs are wrapped one by one so that the writer picks the JSON form of
    // JSONObjectReference. Passing the integer array itself would write bare numbers.
    dynamic_array<JSONObjectReference> references(kMemTempAlloc);
    references.resize_initialized(instanceIDs.size(), JSONObjectReference());
    for (size_t i = 0; i < instanceIDs.size(); ++i)
        references[i].instanceID = instanceIDs[i];
    context.GetTransfer<Writer>().TransferVector(references, command.name, command.metaFlags);
}

// A nested block run over one instance inside the object the writer made current.
struct NestedRun
{
    CommandSpan commands;
    const SerializationCommandContext* context;
};

// The writer argument is not needed: the nested commands get the same writer from the context, and
// its current node is by now the new object that TransferWith made.
void FillNested(JSONWrite&, const void* data)
{
    const NestedRun& run = *static_cast<const NestedRun*>(data);
    // A copy, because the run takes a context it may change while the caller's is const here.
    SerializationCommandContext inner = *run.context;
    RunSerializationCommands(run.commands, inner);
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken before TransferWith decides whether to skip the field, so the nested commands leave
    // the outer list even when nothing is written for it.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    SerializationCommandContext inner = context;
    // The array info belongs to the surrounding field and must not reach the nested commands.
    inner.arrayInfo = nullptr;
    // A value type lies inside its parent's memory, so its context is derived from the parent's.
    // The other cases have an object of their own.
    if (command.isValueType && context.target != nullptr)
        inner = context.NestedValue(command);
    else
    {
        // These four members are set together, since they describe one thing: a whole managed
        // object as the new target, in place of the parent's location.
        inner.isManagedObject = true;
        inner.valueOffset = -1;
        inner.targetClass = command.fieldClass;
        // A value type gets here only without a target and receives a fresh object. A class type
        // uses the object in the field or a temporary default instance, which is not stored back.
        inner.target =
            command.isValueType ? ScriptingObjectNew(command.fieldClass) : FieldObjectOrNew(context, command);
    }
    // Both run and inner are locals passed by address. This works because TransferWith calls the
    // fill before it returns and keeps no pointer to them.
    const NestedRun run{nested, &inner};
    context.GetTransfer<Writer>().TransferWith(command.name, command.metaFlags, &FillNested, &run);
}

struct NestedArrayRun
{
    CommandSpan commands;
    // Kept for its element class, which is needed to build the context of each element.
    const SerializationCommand* command;
    const SerializationCommandContext* context;
};

void FillNestedArray(JSONWrite& writer, const void* data)
{
    const NestedArrayRun& run = *static_cast<const NestedArrayRun*>(data);
    // Must precede the loop, so that the objects below are appended as elements and their name
    // "data" is dropped.
    writer.BeginArrayNode();
    const ArrayInfo& info = *run.context->arrayInfo;
    const int32_t count = info.array != nullptr ? info.length : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        // A null class element is replaced in the array by the new instance that is written.
        SerializationCommandContext element =
            ArrayElementContext(*run.context, info, run.command->elementClass, i, true);
        // Each element runs the same command span with a context of its own. The flags 0 add
        // nothing, but the array's flags are still inherited through the stack.
        const NestedRun one{run.commands, &element};
        writer.TransferWith("data", 0, &FillNested, &one);
    }
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // As in NestedField, the commands are taken up front, so a null or empty array also removes
    // them from the outer list.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    const NestedArrayRun run{nested, &command, &context};
    context.GetTransfer<Writer>().TransferWith(command.name, command.metaFlags, &FillNestedArray, &run);
}

int32_t ReferenceId(Writer& transfer, ScriptingObjectPtr object)
{
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    // Without a registry the id is -1, whatever the object. A null object is passed to the
    // registry like any other.
    return registry != nullptr ? registry->GetOrAssignId(object) : -1;
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer& transfer = context.GetTransfer<Writer>();
    ScriptingObjectPtr object =
        context.target != nullptr ? ScriptingObjectLoadField(context.FieldAddress(command)) : nullptr;
    // Only the id is written at this place, not the fields of the object. The temporary lives
    // until the full expression ends, by which time Transfer has finished with it.
    transfer.Transfer(JSONManagedReferenceId{ReferenceId(transfer, object)}, command.name, command.metaFlags);
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Writer& transfer = context.GetTransfer<Writer>();
    const ArrayInfo& info = *context.arrayInfo;
    const int32_t count = info.array != nullptr ? info.length : 0;
    dynamic_array<JSONManagedReferenceItem> items(kMemTempAlloc);
    // The count cannot be negative here, because ArrayFieldCommand replaces a negative length with
    // an empty array. The cast to size_t relies on that.
    items.resize_initialized(static_cast<size_t>(count), JSONManagedReferenceItem());
    for (int32_t i = 0; i < count; ++i)
        items[static_cast<size_t>(i)].id = ReferenceId(transfer, *ScriptingArrayGetObjectElementAddress(info.array, i));
    transfer.TransferVector(items, command.name, command.metaFlags);
}

void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Writing does not run the after-deserialize callbacks, and kTransferNoScriptCallbacks turns
    // off the remaining ones too.
    if (command.isAfterDeserializeCallback || context.GetTransfer<Writer>().HasFlag(kTransferNoScriptCallbacks))
        return;
    InvokeCallback(command, context);
}

// Never writes the container back: a null field stays null and is written as an empty array, a list
// as its first count elements.
void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    ArrayInfo info = ScriptingArrayAccessor(context, command).Read();
    // The element functions cast the length to size_t, where -1 would become a huge count.
    if (info.length < 0)
        info = ArrayInfo{nullptr, 0};
    // The caller's context keeps its own arrayInfo. The copy still points to the same command
    // list, so nested commands taken by NestedArray are also taken from the caller's list.
    SerializationCommandContext inner = context;
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
}

void BuildJSONWriteList(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool* depthErrorReported)
{
    // Uses the same key as RunJSONWriteCommands, so the list stored in the class's cache entry is
    // the one asked for when an object is written.
    BuildCommandsForKey({kTransferKindJSONWrite, 0}, klass, entry, depthErrorReported);
}
} // namespace JSONWriteCommandsCpp

void FillJSONWriteTraits(TransferFunctionScriptingTraits& table)
{
    using namespace JSONWriteCommandsCpp;
    // In the rows spelled out below, the first function writes a single field and the second an
    // array of the same type. The array function gets its elements through context.arrayInfo.
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
    // GUIStyleData is passed beside the rows rather than as one of them. It goes through the
    // native functions, which copy the engine value out of the script object.
    const RowFunctions guiStyle{&NativeField<GUIStyleData>, &NativeArray<GUIStyleData>, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

void RegisterJSONWriteTraits()
{
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    // The table is filled before it is registered, so a lookup cannot find it half complete.
    FillJSONWriteTraits(*table);
    RegisterTransferScriptingTraits(kTransferKindJSONWrite, table);
    // Comes after the table's registration and is undone before the table's removal, so the
    // builder is registered only while its table is.
    SerializationCache::RegisterCommandListBuilder(&JSONWriteCommandsCpp::BuildJSONWriteList, 1);
}

void UnregisterJSONWriteTraits()
{
    SerializationCache::UnregisterCommandListBuilder(&JSONWriteCommandsCpp::BuildJSONWriteList);
    RegisterTransferScriptingTraits(kTransferKindJSONWrite, nullptr);
}

// The fields go into whatever node is current, so a caller can open a group with BeginNode first
// and have them placed inside it.
void RunJSONWriteCommands(JSONWrite& writer, ScriptingObjectPtr object)
{
    SerializationCommandContext context;
    context.transfer = &writer;
    CommandSupport::RunTopLevelCommands({kTransferKindJSONWrite, 0}, object, context);
}

core::string WriteScriptObjectToJSON(ScriptingObjectPtr object, InstructionFlags flags, bool pretty)
{
    JSONWrite writer(flags);
    // A new registry for each call means that reference ids have meaning only within the one text
    // returned.
    ManagedReferenceRegistry registry;
    writer.SetManagedReferenceRegistry(&registry);
    // When either test fails the root object stays empty, which gives the "{}" result.
    if (object != nullptr && GetTransferScriptingTraits(kTransferKindJSONWrite) != nullptr)
        RunJSONWriteCommands(writer, object);
    // The registry is declared after the writer and so is destroyed first. Detaching it keeps the
    // writer from holding a pointer to a dead object.
    writer.SetManagedReferenceRegistry(nullptr);
    core::string text(kMemTempAlloc);
    writer.OutputToString(text, pretty);
    return text;
}

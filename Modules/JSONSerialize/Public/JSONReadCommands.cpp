// The JSON-read commands of script objects: each reads its field by name into a native temporary and
// touches managed memory only when the member was found (strings, arrays and class values are replaced
// then; structs and scalars are read in place, so absent components keep their values).
#include "Modules/JSONSerialize/Public/JSONReadCommands.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/MonoSerialization/CommandSupport.h"
#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <algorithm>
#include <cstring>

namespace JSONReadCommandsCpp
{
using namespace CommandSupport;
using Reader = JSONRead;

constexpr const char* kGenericTypeName = "Generic Mono";

template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    T scratch{};
    T* value = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : &scratch;
    transfer.Transfer(*value, command.name, command.metaFlags);
}

template <class T> void Array(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    transfer.Transfer(elements, command.name, command.metaFlags);
    if (!transfer.DidReadLastField() || context.arrayInfo == nullptr ||
        ElementSize(command.elementClass) != static_cast<int32_t>(sizeof(T)))
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(elements.size()), command.elementClass))
        return;
    if (!elements.empty())
        std::memcpy(ElementData(info, sizeof(T)), elements.data(), elements.size() * sizeof(T));
}

template <class T> void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<T> elements(kMemTempAlloc);
    transfer.Transfer(elements, command.name, command.metaFlags);
    if (!transfer.DidReadLastField() || context.target == nullptr)
        return;
    const size_t capacity = static_cast<size_t>(ElementSize(command.fieldClass)) / sizeof(T);
    const size_t count = std::min(capacity, elements.size());
    if (count > 0)
        std::memcpy(context.FieldAddress(command), elements.data(), count * sizeof(T));
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    core::string text(kMemTempAlloc);
    transfer.Transfer(text, command.name, command.metaFlags);
    if (transfer.DidReadLastField() && context.target != nullptr)
        ScriptingObjectStoreField(context.FieldAddress(command), StringObject(text));
}

void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<core::string> texts(kMemTempAlloc);
    transfer.Transfer(texts, command.name, command.metaFlags);
    if (!transfer.DidReadLastField() || context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(texts.size()), command.elementClass))
        return;
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetObject(info.array, static_cast<int32_t>(i), StringObject(texts[i]));
}

// Class values: a present member replaces the whole native value with what it holds over the fresh
// defaults; the field's object is made when it is null.
template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    N value;
    transfer.Transfer(value, command.name, command.metaFlags);
    if (!transfer.DidReadLastField())
        return;
    if (N* native = NativeOf<N>(NestedClassObject(context, command, true)))
        *native = value;
}

template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<N> values(kMemTempAlloc);
    transfer.Transfer(values, command.name, command.metaFlags);
    if (!transfer.DidReadLastField() || context.arrayInfo == nullptr)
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

// The script object of an instance ID, kept only when the field's class can hold it.
ScriptingObjectPtr ReferencedObject(int32_t instanceID, ScriptingClassPtr fieldClass, InstructionFlags flags)
{
    ScriptingObjectPtr object = GetScriptingWrapperForInstanceID(instanceID, fieldClass, flags);
    if (object == nullptr || fieldClass == nullptr)
        return object;
    ScriptingClassPtr own = ScriptingObjectGetClass(object);
    return own == fieldClass || ScriptingClassIsSubclassOf(own, fieldClass) ? object : nullptr;
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    JSONObjectReference reference;
    transfer.Transfer(reference, command.name, command.metaFlags);
    if (transfer.DidReadLastField() && context.target != nullptr)
        ScriptingObjectStoreField(context.FieldAddress(command),
                                  ReferencedObject(reference.instanceID, command.elementClass, transfer.GetFlags()));
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    dynamic_array<JSONObjectReference> references(kMemTempAlloc);
    transfer.Transfer(references, command.name, command.metaFlags);
    if (!transfer.DidReadLastField() || context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    if (!ResizeManagedArray(info, static_cast<int32_t>(references.size()), command.elementClass))
        return;
    for (size_t i = 0; i < references.size(); ++i)
        ScriptingArraySetObject(info.array, static_cast<int32_t>(i),
                                ReferencedObject(references[i].instanceID, command.elementClass, transfer.GetFlags()));
}

const char* NestedTypeName(const char* typeName)
{
    return typeName != nullptr ? typeName : kGenericTypeName;
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    // The target is resolved first: a null class field gets its instance even when JSON lacks it.
    SerializationCommandContext inner = context;
    inner.arrayInfo = nullptr;
    if (command.isValueType)
    {
        if (context.target != nullptr)
            inner = context.NestedValue(command);
    }
    else
    {
        inner.isManagedObject = true;
        inner.valueOffset = -1;
        inner.targetClass = command.fieldClass;
        inner.target = NestedClassObject(context, command, true);
    }
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    JSONRead::MemberScope scope;
    if (transfer.BeginMember(command.name, NestedTypeName(command.typeName), command.metaFlags, scope) &&
        inner.target != nullptr)
        RunSerializationCommands(nested, inner);
    transfer.EndMember(scope);
}

// The array node of a nested-object or managed-reference array: its element count, or -1 (reported)
// when it is neither null nor an array, which leaves the field's array.
int32_t NestedArrayCount(Reader& transfer)
{
    const JSONValue* node = transfer.GetCurrentNode();
    if (node == nullptr || node->IsNull())
        return 0;
    if (!node->IsArray())
    {
        JSONRead::ReportUnexpectedNode();
        return -1;
    }
    return static_cast<int32_t>(node->Size());
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    JSONRead::MemberScope scope;
    if (transfer.BeginMember(command.name, "Array", command.metaFlags, scope) && context.arrayInfo != nullptr)
    {
        ArrayInfo& info = *context.arrayInfo;
        const int32_t count = NestedArrayCount(transfer);
        if (count >= 0 && ResizeManagedArray(info, count, command.elementClass))
        {
            const JSONValue* arrayNode = transfer.GetCurrentNode();
            for (int32_t i = 0; i < count; ++i)
            {
                transfer.SelectElement(i, NestedTypeName(command.elementTypeName));
                SerializationCommandContext element = ArrayElementContext(context, info, command.elementClass, i, true);
                if (element.target != nullptr)
                    RunSerializationCommands(nested, element);
                transfer.SetCurrentNode(arrayNode);
            }
        }
    }
    transfer.EndMember(scope);
}

// The "id" of a {"id": n} member; false when it is absent or not an object.
bool ReadReferenceId(Reader& transfer, const char* name, FieldMetaFlags metaFlags, int32_t& id)
{
    JSONRead::MemberScope scope;
    bool found = transfer.BeginMember(name, "managedReference", metaFlags, scope) && transfer.IsObjectNode();
    if (found)
        transfer.Transfer(id, "id");
    transfer.EndMember(scope);
    return found;
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    int32_t id = 0;
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    if (ReadReferenceId(transfer, command.name, command.metaFlags, id) && registry != nullptr &&
        context.target != nullptr)
        registry->RecordFieldFixup(id, context, command.offset);
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Reader& transfer = context.GetTransfer<Reader>();
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    JSONRead::MemberScope scope;
    if (transfer.BeginMember(command.name, "Array", command.metaFlags, scope) && context.arrayInfo != nullptr)
    {
        ArrayInfo& info = *context.arrayInfo;
        const int32_t count = NestedArrayCount(transfer);
        if (count >= 0 && ResizeManagedArray(info, count, command.elementClass))
        {
            const JSONValue* arrayNode = transfer.GetCurrentNode();
            for (int32_t i = 0; i < count; ++i)
            {
                transfer.SelectElement(i, "ManagedRefArrayItem");
                int32_t id = 0;
                if (transfer.IsObjectNode() && ReadReferenceId(transfer, "reference", 0, id) && registry != nullptr)
                    registry->RecordElementFixup(id, info.array, i);
                transfer.SetCurrentNode(arrayNode);
            }
        }
    }
    transfer.EndMember(scope);
}

void GUIStyleField(const SerializationCommand& command, SerializationCommandContext& context)
{
    NativeField<GUIStyleData>(command, context);
    if (context.GetTransfer<Reader>().DidReadLastField() && context.target != nullptr)
        CallGUIStyleAfterDeserialize(ScriptingObjectLoadField(context.FieldAddress(command)));
}

void GUIStyleArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    NativeArray<GUIStyleData>(command, context);
    if (!context.GetTransfer<Reader>().DidReadLastField() || context.arrayInfo == nullptr)
        return;
    const ArrayInfo& info = *context.arrayInfo;
    for (int32_t i = 0; info.array != nullptr && i < info.length; ++i)
        CallGUIStyleAfterDeserialize(*ScriptingArrayGetObjectElementAddress(info.array, i));
}

void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (command.isBeforeSerializeCallback || context.GetTransfer<Reader>().HasFlag(kTransferNoScriptCallbacks))
        return;
    InvokeCallback(command, context);
}

void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(context, command);
    ArrayInfo info = accessor.Read();
    // A null list stands for the new, empty list its default constructor makes: it is stored whether
    // or not JSON has the member. A null array stays null then.
    if (info.length == -1 && context.target != nullptr && command.fieldClass != nullptr &&
        ScriptingClassIsGenericList(command.fieldClass))
        ResizeManagedArray(info, 0, command.elementClass);
    SerializationCommandContext inner = context;
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
    if (info.length != -1)
        accessor.Write(info);
}

void BuildJSONReadList(ScriptingClassPtr klass, SerializationCache::CacheEntry& entry, bool* depthErrorReported)
{
    BuildCommandsForKey({kTransferKindJSONRead, 0}, klass, entry, depthErrorReported);
}
} // namespace JSONReadCommandsCpp

void FillJSONReadTraits(TransferFunctionScriptingTraits& table)
{
    using namespace JSONReadCommandsCpp;
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
    const RowFunctions guiStyle{&GUIStyleField, &GUIStyleArray, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

void RegisterJSONReadTraits()
{
    TransferFunctionScriptingTraits* table = QUARN_NEW(TransferFunctionScriptingTraits, kMemSerialization);
    FillJSONReadTraits(*table);
    RegisterTransferScriptingTraits(kTransferKindJSONRead, table);
    SerializationCache::RegisterCommandListBuilder(&JSONReadCommandsCpp::BuildJSONReadList, 1);
}

void UnregisterJSONReadTraits()
{
    SerializationCache::UnregisterCommandListBuilder(&JSONReadCommandsCpp::BuildJSONReadList);
    RegisterTransferScriptingTraits(kTransferKindJSONRead, nullptr);
}

void RunJSONReadCommands(JSONRead& reader, ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    SerializationCommandContext context;
    context.transfer = &reader;
    const char* previousType = reader.GetTypeName();
    reader.SetTypeName(ScriptingClassGetName(ScriptingObjectGetClass(object)));
    CommandSupport::RunTopLevelCommands({kTransferKindJSONRead, 0}, object, context);
    reader.SetTypeName(previousType);
}

void ReadScriptObjectFromJSON(const char* text, ScriptingObjectPtr object, InstructionFlags flags,
                              const TransferNameConversions* formerNames)
{
    if (object == nullptr || text == nullptr)
        return;
    JSONRead reader(text, flags);
    reader.SetFormerNames(formerNames);
    ManagedReferenceRegistry registry;
    reader.SetManagedReferenceRegistry(&registry);
    RunJSONReadCommands(reader, object);
    registry.ApplyFixups();
    reader.SetManagedReferenceRegistry(nullptr);
}

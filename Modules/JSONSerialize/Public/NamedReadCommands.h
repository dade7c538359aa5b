#pragma once
// The read commands of script objects over a reader of named members: the JSON reader (transfer kind
// 9) and the analytics configuration-tree reader (kind 13) run the same commands. Each reads its field
// by name into a native temporary and touches managed memory only when the member was found (strings,
// arrays and class values are replaced then; structs and scalars are read in place, so absent
// components keep their values). What a Reader offers is listed above NamedReadCommands. Include only
// from the command files.
#include "Modules/JSONSerialize/Public/JSONReadValueTypes.h"
#include "Runtime/MonoSerialization/ReadCommandSupport.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

// A Reader offers: Transfer(value, name, metaFlags) with DidReadLastField, the instruction flags and
// the managed-reference registry of TransferBackendBase, BeginMember/EndMember over its MemberScope,
// GetPosition/SetPosition (where an element loop returns after each element), SelectElement,
// IsObjectNode, and ObjectArrayNodeSize (the element count of the current node for arrays of nested
// objects and managed references; -1 leaves the field's array as it is).
template <class Reader> struct NamedReadCommands
{
    static constexpr const char* kGenericTypeName = "Generic Mono";

    template <class T> static void Field(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        T scratch{};
        T* value = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : &scratch;
        transfer.Transfer(*value, command.name, command.metaFlags);
    }

    template <class T> static void Array(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        dynamic_array<T> elements(kMemTempAlloc);
        transfer.Transfer(elements, command.name, command.metaFlags);
        if (transfer.DidReadLastField())
            CommandSupport::StoreElements(command, context, elements);
    }

    template <class T> static void FixedBuffer(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        dynamic_array<T> elements(kMemTempAlloc);
        transfer.Transfer(elements, command.name, command.metaFlags);
        if (transfer.DidReadLastField())
            CommandSupport::StoreFixedBuffer(command, context, elements);
    }

    static void StringField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        core::string text(kMemTempAlloc);
        transfer.Transfer(text, command.name, command.metaFlags);
        if (transfer.DidReadLastField() && context.target != nullptr)
            ScriptingObjectStoreField(context.FieldAddress(command), CommandSupport::StringObject(text));
    }

    static void StringArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        dynamic_array<core::string> texts(kMemTempAlloc);
        transfer.Transfer(texts, command.name, command.metaFlags);
        if (transfer.DidReadLastField())
            CommandSupport::StoreStrings(command, context, texts);
    }

    // Class values: a present member replaces the whole native value with what it holds over the fresh
    // defaults; the field's object is made when it is null.
    template <class N> static void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        N value;
        transfer.Transfer(value, command.name, command.metaFlags);
        if (transfer.DidReadLastField())
            CommandSupport::StoreNative(command, context, value);
    }

    template <class N> static void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        dynamic_array<N> values(kMemTempAlloc);
        transfer.Transfer(values, command.name, command.metaFlags);
        if (transfer.DidReadLastField())
            CommandSupport::StoreNativeElements(command, context, values);
    }

    // The script object of an instance ID, kept only when the field's class can hold it.
    static ScriptingObjectPtr ReferencedObject(int32_t instanceID, ScriptingClassPtr fieldClass, InstructionFlags flags)
    {
        ScriptingObjectPtr object = GetScriptingWrapperForInstanceID(instanceID, fieldClass, flags);
        if (object == nullptr || fieldClass == nullptr)
            return object;
        ScriptingClassPtr own = ScriptingObjectGetClass(object);
        return own == fieldClass || ScriptingClassIsSubclassOf(own, fieldClass) ? object : nullptr;
    }

    static void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        JSONObjectReference reference;
        transfer.Transfer(reference, command.name, command.metaFlags);
        if (transfer.DidReadLastField() && context.target != nullptr)
            ScriptingObjectStoreField(context.FieldAddress(command),
                                      ReferencedObject(reference.instanceID, command.elementClass, transfer.GetFlags()));
    }

    static void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        dynamic_array<JSONObjectReference> references(kMemTempAlloc);
        transfer.Transfer(references, command.name, command.metaFlags);
        if (!transfer.DidReadLastField())
            return;
        CommandSupport::StoreReferencedObjects(command, context, references, [&](const JSONObjectReference& reference) {
            return ReferencedObject(reference.instanceID, command.elementClass, transfer.GetFlags());
        });
    }

    static const char* NestedTypeName(const char* typeName)
    {
        return typeName != nullptr ? typeName : kGenericTypeName;
    }

    static void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        // The target is resolved first: a null class field gets its instance even when the member is absent.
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
        typename Reader::MemberScope scope;
        if (transfer.BeginMember(command.name, NestedTypeName(command.typeName), command.metaFlags, scope) &&
            inner.target != nullptr)
            RunSerializationCommands(nested, inner);
        transfer.EndMember(scope);
    }

    // An array member of nodes: the field's managed array takes the node's element count, then each
    // element is selected in turn and read by readElement(info, index), the reader put back at the
    // array after each. Without the member or the field's array nothing changes.
    template <class ReadElement>
    static void ReadElementNodes(const SerializationCommand& command, SerializationCommandContext& context,
                                 const char* elementTypeName, ReadElement&& readElement)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        typename Reader::MemberScope scope;
        if (transfer.BeginMember(command.name, "Array", command.metaFlags, scope) && context.arrayInfo != nullptr)
        {
            ArrayInfo& info = *context.arrayInfo;
            const int32_t count = transfer.ObjectArrayNodeSize();
            if (count >= 0 && ResizeManagedArray(info, count, command.elementClass))
            {
                const auto arrayPosition = transfer.GetPosition();
                for (int32_t i = 0; i < count; ++i)
                {
                    transfer.SelectElement(i, elementTypeName);
                    readElement(info, i);
                    transfer.SetPosition(arrayPosition);
                }
            }
        }
        transfer.EndMember(scope);
    }

    static void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
        ReadElementNodes(command, context, NestedTypeName(command.elementTypeName),
                         [&](ArrayInfo& info, int32_t i)
                         {
                             SerializationCommandContext element =
                                 ArrayElementContext(context, info, command.elementClass, i, true);
                             if (element.target != nullptr)
                                 RunSerializationCommands(nested, element);
                         });
    }

    // The "id" of a {"id": n} member; false when it is absent or not an object.
    static bool ReadReferenceId(Reader& transfer, const char* name, FieldMetaFlags metaFlags, int32_t& id)
    {
        typename Reader::MemberScope scope;
        bool found = transfer.BeginMember(name, "managedReference", metaFlags, scope) && transfer.IsObjectNode();
        if (found)
            transfer.Transfer(id, "id");
        transfer.EndMember(scope);
        return found;
    }

    static void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        int32_t id = 0;
        ManagedReferenceRegistry* registry = CommandSupport::RegistryOf(transfer);
        if (ReadReferenceId(transfer, command.name, command.metaFlags, id) && registry != nullptr &&
            context.target != nullptr)
            registry->RecordFieldFixup(id, context, command.offset);
    }

    static void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        Reader& transfer = context.GetTransfer<Reader>();
        ManagedReferenceRegistry* registry = CommandSupport::RegistryOf(transfer);
        ReadElementNodes(command, context, "ManagedRefArrayItem",
                         [&](ArrayInfo& info, int32_t i)
                         {
                             int32_t id = 0;
                             if (transfer.IsObjectNode() && ReadReferenceId(transfer, "reference", 0, id) &&
                                 registry != nullptr)
                                 registry->RecordElementFixup(id, info.array, i);
                         });
    }

    static void GUIStyleField(const SerializationCommand& command, SerializationCommandContext& context)
    {
        NativeField<GUIStyleData>(command, context);
        if (context.GetTransfer<Reader>().DidReadLastField() && context.target != nullptr)
            CommandSupport::CallGUIStyleAfterDeserialize(ScriptingObjectLoadField(context.FieldAddress(command)));
    }

    static void GUIStyleArray(const SerializationCommand& command, SerializationCommandContext& context)
    {
        NativeArray<GUIStyleData>(command, context);
        if (context.GetTransfer<Reader>().DidReadLastField())
            CommandSupport::CallGUIStylesAfterDeserialize(context);
    }

    static void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
    {
        CommandSupport::InvokeReadCallback<Reader>(command, context);
    }

    static void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
    {
        // A null list stands for the new, empty list its default constructor makes: it is stored whether
        // or not the member is there. A null array stays null then.
        CommandSupport::RunArrayFieldCommand(command, context, true);
    }

    // The table: the same rows and special commands for every named-member reader.
    static void Fill(TransferFunctionScriptingTraits& table)
    {
        RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
        QUARN_RAW_TRAITS_ROWS(QUARN_BACKEND_RAW_ROW)
        QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
        rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &StringArray, nullptr};
        const RowFunctions guiStyle{&GUIStyleField, &GUIStyleArray, nullptr};
        FillTraitsRows(table, rows, &guiStyle);
        QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
    }
};

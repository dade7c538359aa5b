// The GenerateTypeTree commands of script objects: each describes one field as type-tree nodes, in the
// order and shape in which the plain writer writes its value. Describing never calls a serialization
// callback; with an instance it fills null nested-class fields as writing does and enters the values
// of "SerializeReference" fields into the registry, so the registry description follows the object.
#include "Runtime/MonoSerialization/CommandSupport.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/GenerateTypeTree.h"

namespace GenerateTypeTreeCommandsCpp
{
using namespace CommandSupport;
using Describer = GenerateTypeTree;

// Bits or-ed into a node's m_TypeFlags, so flags already there survive. A reference array carries
// 8 on its outer node and 2 on the "reference" node inside its element.
constexpr uint8_t kTypeFlagManagedReference = 2;
constexpr uint8_t kTypeFlagManagedReferenceArray = 8;

// Describes one value in its stored layout. With an instance the transfer gets the field's own
// memory; without one it gets a zeroed scratch value, since FieldAddress needs a target and the
// nodes depend on the type T. A uint8_t or int16_t is followed by Align, while an int32_t or a
// Vector3f is not.
template <class T> void Field(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    T scratch{};
    T* value = context.target != nullptr ? reinterpret_cast<T*>(context.FieldAddress(command)) : &scratch;
    transfer.Transfer(*value, command.name, command.metaFlags);
    if constexpr (kAlignsAfter<T>)
        transfer.Align();
}

// Arrays and fixed buffers share one form: "vector" holding "Array" of "data".
template <class T> void Vector(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    // Left empty on purpose: the element type alone gives the shape, so neither the context's
    // target nor its arrayInfo is read.
    dynamic_array<T> elements(kMemTempAlloc);
    transfer.Transfer(elements, command.name, command.metaFlags);
    if constexpr (kAlignsAfter<T>)
        transfer.Align();
}

void StringField(const SerializationCommand& command, SerializationCommandContext& context)
{
    core::string text(kMemTempAlloc);
    context.GetTransfer<Describer>().Transfer(text, command.name, command.metaFlags);
}

// Describes a default-constructed N rather than the native value behind the script object, so a
// null field or a missing instance needs no special case.
template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    N value;
    context.GetTransfer<Describer>().Transfer(value, command.name, command.metaFlags);
}

// Opens a node with the reference's own type name and lets TransferReference describe its
// contents. The ID is a placeholder of 0; the object the field refers to is not looked up.
void DescribeReference(Describer& transfer, const char* name, const char* typeName, FieldMetaFlags metaFlags)
{
    int32_t instanceID = 0;
    transfer.BeginTransfer(name, typeName, nullptr, metaFlags);
    transfer.TransferReference(instanceID, false);
    transfer.EndTransfer();
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Held in a local so that the text behind c_str() outlives the call that uses it.
    ReferenceTypeName typeName(command.elementClass);
    DescribeReference(context.GetTransfer<Describer>(), command.name, typeName.c_str(), command.metaFlags);
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    ReferenceTypeName typeName(command.elementClass);
    // The size is 0, yet one "data" node is still described between the array calls, because the
    // tree needs the element's shape whatever the count. Each Begin call must be matched by its
    // End in reverse order, or later fields would land under the wrong parent.
    int32_t size = 0;
    transfer.BeginTransfer(command.name, "vector", nullptr, command.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", &size, 0);
    DescribeReference(transfer, "data", typeName.c_str(), 0);
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

// Describes a nested class or struct as a node with its fields beneath it. The nested commands are
// taken through context.commands and run between BeginTransfer and EndTransfer, which makes their
// nodes children of this one. NestedFieldTarget may create and store an object for a null class
// field, so describing can change the instance.
void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    transfer.BeginTransfer(command.name, command.typeName, nullptr, command.metaFlags);
    RunSerializationCommands(nested, NestedFieldTarget(command, context));
    transfer.EndTransfer();
}

// Builds three levels: the field's node, "Array", and "data" with the element's fields. Both the
// field's node and "data" carry the element type name, unlike reference arrays, whose outer node
// is a "vector".
void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    int32_t size = 0;
    transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, command.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", &size, 0);
    transfer.BeginTransfer("data", command.elementTypeName, nullptr, 0);
    // A copy, so that clearing the target does not affect the fields after this array. With a null
    // target, Field falls back to its scratch value and ManagedReferenceField registers nothing.
    SerializationCommandContext element = context;
    element.arrayInfo = nullptr;
    element.isManagedObject = true;
    element.valueOffset = -1;
    element.targetClass = command.elementClass;
    element.target = nullptr; // one element described without an instance
    RunSerializationCommands(nested, element);
    transfer.EndTransfer();
    transfer.EndArrayTransfer();
    transfer.EndTransfer();
}

void DescribeManagedReferenceNode(Describer& transfer, const char* name)
{
    transfer.BeginTransfer(name, "managedReference", nullptr, 0);
    // Must come between BeginTransfer and the "id" transfer, while the active node is still the
    // one just opened.
    transfer.GetActiveNode().m_TypeFlags |= kTypeFlagManagedReference;
    int32_t id = 0;
    transfer.Transfer(id, "id");
    transfer.EndTransfer();
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    // Only the registration matters here; the returned ID is dropped, as the node describes an
    // "id" without its value. A null field is passed on as null too. Without a target there is no
    // slot to load from.
    if (registry != nullptr && context.target != nullptr)
        registry->GetOrAssignId(ScriptingObjectLoadField(context.FieldAddress(command)));
    DescribeManagedReferenceNode(transfer, command.name);
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Describer& transfer = context.GetTransfer<Describer>();
    int32_t size = 0;
    transfer.BeginTransfer(command.name, command.elementTypeName, nullptr, command.metaFlags);
    transfer.BeginArrayTransfer("Array", "Array", &size, 0);
    transfer.BeginTransfer("data", "ManagedRefArrayItem", nullptr, 0);
    DescribeManagedReferenceNode(transfer, "reference");
    transfer.EndTransfer();
    transfer.EndArrayTransfer();
    // Set after EndArrayTransfer and before the last EndTransfer, so the flag goes on the field's
    // outer node and not on "Array" or "data".
    transfer.GetActiveNode().m_TypeFlags |= kTypeFlagManagedReferenceArray;
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    // The array's elements are not read here. An entry for null is added only while the registry
    // holds no objects; if an earlier field has already registered something, nothing is added.
    if (registry != nullptr && registry->GetObjectCount() == 0)
        registry->GetOrAssignId(nullptr); // so that the registry is described
    transfer.EndTransfer();
}

void InvokeCallbackCommand(const SerializationCommand&, SerializationCommandContext&)
{
}

// Wraps an array or list field for the element handler: reads the field once, then runs
// elementExecute on a copy of the context. That copy points at the local info, so a handler must
// not keep the pointer after it returns. Without a target, Read gives an info with no array and
// the handler still runs.
void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    ArrayInfo info = ScriptingArrayAccessor(context, command).Read();
    SerializationCommandContext inner = context;
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
}
} // namespace GenerateTypeTreeCommandsCpp

void FillGenerateTypeTreeTraits(TransferFunctionScriptingTraits& table)
{
    using namespace GenerateTypeTreeCommandsCpp;
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
// Each row gets a field, an array and a fixed-buffer function. Boolean (uint8_t, true) gets Field,
// Vector and Vector again, while Vector3 (Vector3f, false) gets a null third entry.
#define QUARN_ROW(Row, T, HasFixed)                                                                                    \
    rows[static_cast<size_t>(TraitsRow::Row)] = {&Field<T>, &Vector<T>, HasFixed ? &Vector<T> : nullptr};
    QUARN_RAW_TRAITS_ROWS(QUARN_ROW)
#undef QUARN_ROW
#define QUARN_ROW(Row, N) rows[static_cast<size_t>(TraitsRow::Row)] = {&NativeField<N>, &Vector<N>, nullptr};
    QUARN_NATIVE_TRAITS_ROWS(QUARN_ROW)
#undef QUARN_ROW
    rows[static_cast<size_t>(TraitsRow::String)] = {&StringField, &Vector<core::string>, nullptr};
    // Passed apart from rows because the style row depends on whether a GUI interface is
    // installed.
    const RowFunctions guiStyle{&NativeField<GUIStyleData>, &Vector<GUIStyleData>, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

// The RemapPPtrTransfer commands of script objects: each engine-object reference held by a field goes
// through the transfer's functor with the meta flags in force, and the object of the answer (or of
// the old ID when answers are not stored) is put back into the field. Managed references are entered
// into the registry so its pass visits their objects; values carried by native objects end non-null.
#include "Runtime/MonoSerialization/CommandSupport.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/BaseClasses/Serialize/TransferFunctions/RemapPPtrTransfer.h"

namespace RemapPPtrCommandsCpp
{
using namespace CommandSupport;
using Remapper = RemapPPtrTransfer;

// Pushes the command's meta flags for its visit when it has any.
class MetaFlagScope
{
public:
    // Remembers whether it pushed, so that the destructor pops exactly what was pushed, also when
    // a command returns early.
    MetaFlagScope(Remapper& transfer, FieldMetaFlags flags) : m_Transfer(transfer), m_Pushed(flags != 0)
    {
        if (m_Pushed)
            m_Transfer.PushMetaFlag(flags);
    }
    ~MetaFlagScope()
    {
        if (m_Pushed)
            m_Transfer.PopMetaFlag();
    }

private:
    Remapper& m_Transfer;
    bool m_Pushed;
};

// The functor is called with the old ID even when its answer is not kept, so a pass that only
// collects references still sees them. If it answers 40 for 12, the result is 40 when returned IDs
// are stored and 12 otherwise. Without a functor the ID is its own answer.
int32_t Visit(Remapper& transfer, int32_t instanceID)
{
    GenerateIDFunctor* functor = transfer.GetGenerateIDFunctor();
    const int32_t answer = functor != nullptr ? functor->GenerateInstanceID(instanceID, transfer.GetMetaFlags()) : instanceID;
    return transfer.StoresReturnedIDs() ? answer : instanceID;
}

// The default entry that FillRemapPPtrTraits gives each row, so that a row left unset can still be
// called.
void Nothing(const SerializationCommand&, SerializationCommandContext&)
{
}

// Visits no reference; the call matters for its create argument, which gives a null field a new
// object.
template <class N> void NativeField(const SerializationCommand& command, SerializationCommandContext& context)
{
    MetaFlagScope scope(context.GetTransfer<Remapper>(), command.metaFlags);
    NestedClassObject(context, command, true);
}

// The array commands use context.arrayInfo without a null test, because ArrayFieldCommand sets it
// before it runs elementExecute. Here each null element gets an object and nothing is visited.
template <class N> void NativeArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    ArrayInfo& info = *context.arrayInfo;
    for (int32_t i = 0; info.array != nullptr && i < info.length; ++i)
        ArrayElementContext(context, info, command.elementClass, i, true);
}

// A style's references go through the functor with the command's flags pushed; the value is copied
// out of the managed style and back (a null field or element ends holding a new style).
void VisitStyle(Remapper& transfer, GUIStyleData& style)
{
    // The lambda takes each ID by reference, so the answer replaces it inside the style.
    style.ForEachReference([&transfer](int32_t& instanceID) { instanceID = Visit(transfer, instanceID); });
}

void GUIStyleField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    ScriptingObjectPtr style = NestedClassObject(context, command, true);
    GUIStyleData* native = NativeOf<GUIStyleData>(style);
    if (native == nullptr)
        return;
    // The visits work on a copy, and the managed style changes in one assignment once they are all
    // done.
    GUIStyleData copy = *native;
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        VisitStyle(transfer, copy);
    }
    *native = copy;
}

// Unlike GUIStyleField, this visits each element's native style in place, with the flags pushed
// once for the whole array.
void GUIStyleArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    ArrayInfo& info = *context.arrayInfo;
    MetaFlagScope scope(transfer, command.metaFlags);
    for (int32_t i = 0; info.array != nullptr && i < info.length; ++i)
    {
        SerializationCommandContext element = ArrayElementContext(context, info, command.elementClass, i, true);
        if (GUIStyleData* native = NativeOf<GUIStyleData>(static_cast<ScriptingObjectPtr>(element.target)))
            VisitStyle(transfer, *native);
    }
}

void ObjectReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    if (context.target == nullptr)
        return;
    Remapper& transfer = context.GetTransfer<Remapper>();
    uint8_t* slot = context.FieldAddress(command);
    int32_t instanceID = GetInstanceIDFromScriptingWrapper(ScriptingObjectLoadField(slot));
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        instanceID = Visit(transfer, instanceID);
    }
    // The store runs even when the ID is unchanged, so a reference whose object cannot be found
    // ends as null. The expected class comes from elementClass although this is a single field.
    ScriptingObjectStoreField(slot, GetScriptingWrapperForInstanceID(instanceID, command.elementClass, transfer.GetFlags()));
}

void ObjectReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    ArrayInfo& info = *context.arrayInfo;
    const int32_t count = info.array != nullptr ? info.length : 0;
    // Works in three steps: gather the old IDs, visit them all, then store the wrappers. The
    // functor has therefore seen the whole array before any element changes.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.resize(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        ids[static_cast<size_t>(i)] = GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(info.array, i));
    {
        MetaFlagScope scope(transfer, command.metaFlags);
        for (int32_t& id : ids)
            id = Visit(transfer, id);
    }
    // The count equals the present length, so an existing array stays as it is; only a null array
    // leads to a new, empty one.
    if (!ResizeManagedArray(info, count, command.elementClass))
        return;
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(info.array, i,
                                GetScriptingWrapperForInstanceID(ids[static_cast<size_t>(i)], command.elementClass,
                                                                 transfer.GetFlags()));
}

void NestedField(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken before the test for a null target, so that the outer list moves past the nested
    // commands even when they are not run. Otherwise it would go on to run them against the outer
    // object.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    if (context.target == nullptr)
        return;
    MetaFlagScope scope(context.GetTransfer<Remapper>(), command.metaFlags);
    SerializationCommandContext inner = context;
    if (command.isValueType)
        inner = context.NestedValue(command);
    else
    {
        // A class object is a target of its own: the array record and value offset copied from the
        // outer context do not apply to its fields and are reset.
        inner.arrayInfo = nullptr;
        inner.target = NestedClassObject(context, command, true);
        inner.targetClass = command.fieldClass;
        inner.valueOffset = -1;
        if (inner.target == nullptr)
            return;
    }
    RunSerializationCommands(nested, inner);
}

void NestedArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    // Taken once, before the loop: the same span serves each element, and an empty array still
    // moves the outer list past it.
    CommandSpan nested = context.commands->TakeNested(command.nestedCommandCount);
    MetaFlagScope scope(context.GetTransfer<Remapper>(), command.metaFlags);
    const ArrayInfo& info = *context.arrayInfo;
    for (int32_t i = 0; info.array != nullptr && i < info.length; ++i)
    {
        SerializationCommandContext element = ArrayElementContext(context, info, command.elementClass, i, true);
        if (element.target != nullptr)
            RunSerializationCommands(nested, element);
    }
}

void ManagedReferenceField(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    MetaFlagScope scope(transfer, command.metaFlags);
    // The returned id is dropped and the field is left as it was; registration alone makes
    // RemapManagedReferences reach the object. An object held by several fields gets one slot and
    // is visited once.
    if (ManagedReferenceRegistry* registry = RegistryOf(transfer); registry != nullptr && context.target != nullptr)
        registry->GetOrAssignId(ScriptingObjectLoadField(context.FieldAddress(command)));
}

void ManagedReferenceArray(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    MetaFlagScope scope(transfer, command.metaFlags);
    ManagedReferenceRegistry* registry = RegistryOf(transfer);
    const ArrayInfo& info = *context.arrayInfo;
    // Null elements are registered too; they take a slot, which the registry pass skips.
    for (int32_t i = 0; registry != nullptr && info.array != nullptr && i < info.length; ++i)
        registry->GetOrAssignId(*ScriptingArrayGetObjectElementAddress(info.array, i));
}

void InvokeCallbackCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    Remapper& transfer = context.GetTransfer<Remapper>();
    // After-deserialize callbacks run only when the transfer stores returned IDs, which is when
    // fields may have received other objects. Before-serialize callbacks depend on the transfer's
    // flag instead.
    if (command.isAfterDeserializeCallback && !transfer.StoresReturnedIDs())
        return;
    if (command.isBeforeSerializeCallback && transfer.HasFlag(kTransferNoScriptCallbacks))
        return;
    InvokeCallback(command, context);
}

void ArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context)
{
    ScriptingArrayAccessor accessor(context, command);
    ArrayInfo info = accessor.Read();
    // A null array or list becomes an empty one for the element command. The field receives it
    // only if returned IDs are stored, so a pass that merely collects IDs leaves a null field
    // null.
    if (info.length < 0)
        ResizeManagedArray(info, 0, command.elementClass);
    SerializationCommandContext inner = context;
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
    if (context.GetTransfer<Remapper>().StoresReturnedIDs() && info.length != -1)
        accessor.Write(info);
}
} // namespace RemapPPtrCommandsCpp

void FillRemapPPtrTraits(TransferFunctionScriptingTraits& table)
{
    using namespace RemapPPtrCommandsCpp;
    RowFunctions rows[static_cast<size_t>(TraitsRow::Count)];
    // Has to precede the macro rows below, which would otherwise be overwritten by these defaults.
    for (RowFunctions& row : rows)
        row = {&Nothing, &Nothing, &Nothing};
    QUARN_NATIVE_TRAITS_ROWS(QUARN_BACKEND_NATIVE_ROW)
    const RowFunctions guiStyle{&GUIStyleField, &GUIStyleArray, nullptr};
    FillTraitsRows(table, rows, &guiStyle);
    QUARN_SET_BACKEND_SPECIAL_COMMANDS(table);
}

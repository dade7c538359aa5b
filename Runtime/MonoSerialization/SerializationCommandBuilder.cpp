/*
 * Turns a script class into a flat list of commands that a transfer later runs in order. The walk
 * takes the base class first, describes a field, lets a filter decide whether it is stored, and
 * lets an emitter pick the function that handles it. A nested class re-enters the same walk one
 * level deeper into a temporary list, which is then placed right behind its parent command. The
 * depth-error flag travels into and out of these lists, so one build logs that error once. A walk
 * starts only when the transfer kind has a traits table.
 */
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"

#include "Runtime/Scripting/Generated/CoreScriptingClasses.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingType.h"

#include <cstring>

namespace SerializationCommandBuilderCpp
{
// Field attribute bits that keep a field out: static, init-only, not-serialized.
constexpr int32_t kRefusedFieldAttributes = 0xB0;
// The low three bits are one number, not separate flags, so they are masked and compared for
// equality: attributes 0x16 give 0x16 & 7 = 6, which is public.
constexpr int32_t kFieldAccessMask = 7;
constexpr int32_t kFieldPublicAccess = 6;
// Type attribute bits are a different set from the field bits above: 0x80 means abstract here but
// not-serialized there.
constexpr int32_t kTypeSerializableFlag = 0x2000;
constexpr int32_t kTypeInterfaceFlag = 0x20;
constexpr int32_t kTypeAbstractFlag = 0x80;
// The depth-limit error is a script error (mode bits of a scripting warning entry).
constexpr int32_t kDepthErrorMode = 512;

// Matches on image and short name; the namespace takes no part. A null class gives false, so the
// result of a failed lookup can be passed in directly.
bool IsCorlibClassNamed(ScriptingClassPtr klass, const char* name)
{
    return klass != nullptr && ScriptingClassGetImage(klass) == ScriptingGetCorlib() &&
           std::strcmp(ScriptingClassGetName(klass), name) == 0;
}

// A class derived from the dictionary does not match by itself, which is why the walk asks this
// about the parent class too.
bool IsGenericDictionary(ScriptingClassPtr klass)
{
    return IsCorlibClassNamed(klass, "Dictionary`2");
}

ScriptingClassPtr MulticastDelegateClass()
{
    return ScriptingClassFromName(ScriptingGetCorlib(), "System", "MulticastDelegate");
}

ScriptingClassPtr FixedBufferAttributeClass()
{
    return ScriptingClassFromName(ScriptingGetCorlib(), "System.Runtime.CompilerServices", "FixedBufferAttribute");
}

uint8_t TypeKindOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingTypeGetKind(ScriptingClassGetType(klass)) : 0;
}

bool FieldHas(const FieldBuildInfo& info, ScriptingClassPtr attribute)
{
    return attribute != nullptr && ScriptingFieldHasAttribute(info.field, attribute);
}

// The element class of a generic list: the element class of its items array.
ScriptingClassPtr ListElementClass(ScriptingClassPtr listClass)
{
    // A null result here leaves the field without an element class, and the emitter then drops the
    // list field.
    ScriptingFieldPtr items = ScriptingListGetItemsField(listClass);
    return items != nullptr ? ScriptingTypeGetClass(ScriptingFieldGetType(items)) : nullptr;
}

void ReportDepthLimit(const FieldBuildInfo& info)
{
    core::string hierarchy(kMemTempAlloc);
    int32_t line = kSerializationDepthLimit;
    for (const FieldBuildInfo* current = &info; current != nullptr; current = current->container)
        hierarchy += Format("%i: %s\n", line--, GetFieldPath(*current).c_str());
    // Prints 8 - 1 = 7, the deepest level at which class, array and list fields are still
    // accepted.
    const core::string message =
        Format("Serialization depth limit %i exceeded at '%s'. There may be an object composition cycle in one or "
               "more of your serialized classes.\n\nSerialization hierarchy:\n%s",
               kSerializationDepthLimit - 1, GetFieldPath(info).c_str(), hierarchy.c_str());
    // The script asset of the declaring class would be the context; no asset maps classes here.
    LogWithMode(kDepthErrorMode, message.c_str(), __FILE__, __LINE__, 0);
}

// Fills in what follows from the field alone. The caller must still set execute, and it replaces
// metaFlags when a traits row adds flags of its own. Unknown classes become empty names.
SerializationCommand MakeFieldCommand(const FieldBuildInfo& info)
{
    SerializationCommand command;
    command.field = info.field;
    command.name = info.name;
    command.fieldClass = info.fieldClass;
    command.typeName = info.fieldClass != nullptr ? ScriptingClassGetName(info.fieldClass) : "";
    command.typeKind = info.typeKind;
    command.offset = ScriptingFieldGetOffset(info.field);
    command.elementClass = info.elementClass;
    command.elementTypeKind = TypeKindOfClass(info.elementClass);
    command.elementTypeName = info.elementClass != nullptr ? ScriptingClassGetName(info.elementClass) : "";
    command.isValueType = info.fieldClass != nullptr && ScriptingClassIsValueType(info.fieldClass);
    command.metaFlags = info.extraMetaFlags;
    return command;
}

// Walks a nested class one level deeper into a temporary list.
void WalkNested(const CommandBuildContext& context, const FieldBuildInfo& info, ScriptingClassPtr nestedClass,
                SerializationCommandList& outer, SerializationCommandList& nested)
{
    // Seeding the flag from the outer list keeps a nested walk from logging the depth error again
    // after a sibling or container has reported it.
    nested.depthErrorReported = outer.depthErrorReported;
    CommandBuildContext inner = context;
    inner.klass = nestedClass;
    // Depth grows only here, on entering a nested class. A walk into a base class keeps its depth,
    // so long inheritance chains do not use up the limit.
    inner.depth = info.depth + 1;
    // The address of info becomes the container link of the fields found inside. It points to the
    // caller's stack and is good only while this walk runs.
    BuildSerializationCommands(inner, nested, false, &info);
    outer.depthErrorReported = outer.depthErrorReported || nested.depthErrorReported;
}

void AppendNested(SerializationCommandList& list, SerializationCommand command, const SerializationCommandList& nested)
{
    // The count covers the whole flattened subtree, not just direct fields. Leaving callbacks
    // aside, a struct with two plain fields and an inner struct holding one gives 2 + 1 + 1 = 4,
    // and the inner struct's own command says 1. The runner relies on this number to know where
    // the subtree ends.
    command.nestedCommandCount = static_cast<int32_t>(nested.commands.size());
    list.commands.push_back(command);
    for (const SerializationCommand& inner : nested.commands)
        list.commands.push_back(inner);
}

void EmitCallback(const CommandBuildContext& context, SerializationCommandList& list, bool isAfter)
{
    const CoreScriptingClasses* core = context.coreClasses;
    if (core == nullptr || core->iSerializationCallbackReceiver == nullptr ||
        !ScriptingClassIsSubclassOf(context.klass, core->iSerializationCallbackReceiver))
        return;
    ScriptingMethodPtr interfaceMethod = isAfter ? core->iSerializationCallbackReceiverOnAfterDeserialize
                                                 : core->iSerializationCallbackReceiverOnBeforeSerialize;
    if (interfaceMethod == nullptr)
        return;
    // The implementation is resolved on an instance, as a virtual call would be.
    ScriptingObjectPtr instance = ScriptingObjectNew(context.klass);
    if (instance == nullptr)
        return;
    ScriptingMethodPtr method = ScriptingObjectGetVirtualMethod(instance, interfaceMethod);
    if (method == nullptr)
        return;
    // A callback command describes no field, so the field, class and offset members keep their
    // defaults and just the callback members are set.
    SerializationCommand command;
    command.execute = context.traits->invokeCallbackCommand;
    command.callbackMethod = method;
    command.isAfterDeserializeCallback = isAfter;
    command.isBeforeSerializeCallback = !isAfter;
    list.commands.push_back(command);
}
} // namespace SerializationCommandBuilderCpp

using namespace SerializationCommandBuilderCpp;

// Uses the class that declares the field, so an inherited field is reported under its base class
// rather than under the class being walked.
core::string GetFieldPath(const FieldBuildInfo& info)
{
    ScriptingClassPtr declaring = ScriptingFieldGetParent(info.field);
    const char* nameSpace = ScriptingClassGetNamespace(declaring);
    if (nameSpace != nullptr && nameSpace[0] != '\0')
        return Format("%s::%s.%s", nameSpace, ScriptingClassGetName(declaring), info.name);
    return Format("%s.%s", ScriptingClassGetName(declaring), info.name);
}

// Decides whether a class may be stored by its own fields. Passing allowAbstract suits managed
// references, where the declared type may be an interface or abstract base and the object's real
// class differs from it.
bool IsSerializableNestedClass(ScriptingClassPtr klass, bool allowAbstract)
{
    if (klass == nullptr)
        return false;
    const int32_t flags = ScriptingClassGetFlags(klass);
    bool allowed;
    // Flags 0x2080 (serializable, abstract) pass only with allowAbstract. Flags 0xA0 (an interface
    // without the serializable bit) also pass only then, while a plain class without that bit is
    // refused either way.
    if ((flags & kTypeSerializableFlag) != 0)
        allowed = allowAbstract || (flags & (kTypeAbstractFlag | kTypeInterfaceFlag)) == 0;
    else
        allowed = allowAbstract && (flags & kTypeInterfaceFlag) != 0;
    if (!allowed)
        return false;
    ScriptingImagePtr image = ScriptingClassGetImage(klass);
    // Core library types get in through a traits row or not at all; their internal fields are not
    // walked, even when the type is marked serializable.
    if (image == ScriptingGetCorlib())
        return false;
    ScriptingManager* manager = GetScriptingManagerPtr();
    // A negative index means the manager does not list the image among its assemblies. Without a
    // manager no class qualifies.
    return manager != nullptr && manager->GetAssemblyIndexFromImage(image) >= 0;
}

// Finds the row for a field class or, for arrays and lists, an element class. Null is a normal
// answer: it sends the emitter on to managed references and nested classes.
const ScriptingTypeCommands* FindTypeCommands(const TransferFunctionScriptingTraits& traits, ScriptingClassPtr klass,
                                              const FieldBuildInfo& info)
{
    if (klass == nullptr)
        return nullptr;
    if (ScriptingClassIsEnum(klass))
    {
        // An enum is stored as its underlying integer, so an enum based on a byte is looked up as
        // that byte class. The 64-bit bases are refused with an error that names the field.
        ScriptingClassPtr underlying = ScriptingClassFromType(ScriptingClassGetEnumBaseType(klass));
        QUARN_FAIL_RETURN_IF(IsCorlibClassNamed(underlying, "Int64") || IsCorlibClassNamed(underlying, "UInt64"),
                             nullptr,
                             Format("Unsupported enum type '%s' used for field '%s' in class '%s'",
                                    ScriptingClassGetName(klass), info.name,
                                    ScriptingClassGetName(ScriptingFieldGetParent(info.field)))
                                 .c_str());
        klass = underlying;
    }
    // Exact matches come first, so a class with a row of its own is not taken for a general object
    // reference even if it derives from the engine object class.
    for (const ScriptingTypeCommands& row : traits.entries)
    {
        if (row.scriptClass == klass)
            return &row;
    }
    ScriptingClassPtr object = traits.objectReferenceCommands.scriptClass;
    // The kind test keeps arrays and generic instances out of this branch; they are not references
    // to a single engine object.
    if (object != nullptr && TypeKindOfClass(klass) == kFieldTypeClass && ScriptingClassHasParent(klass, object))
        return &traits.objectReferenceCommands;
    return nullptr;
}

// The refusals run before the access and marker tests, so a public field or a marker cannot bring
// back a field they have turned down. It also resets extraMetaFlags, which the emitter reads
// afterwards.
bool ShouldTransferField(SerializationCommandList& list, ScriptingClassPtr walkedClass, FieldBuildInfo& info)
{
    info.extraMetaFlags = 0;
    if ((info.fieldAttributes & kRefusedFieldAttributes) != 0)
        return false;
    if (IsGenericDictionary(info.fieldClass))
        return false;
    const CoreScriptingClasses* core = info.coreClasses;
    if (info.typeKind == kFieldTypeClass)
    {
        // Delegates are classes as far as the type kind goes, so without this test a public event
        // handler field would go on to the later checks.
        ScriptingClassPtr multicast = MulticastDelegateClass();
        if (multicast != nullptr && ScriptingClassIsSubclassOf(info.fieldClass, multicast))
            return false;
        // A class holding a field of its own type, such as a list node with a next node, would
        // nest without end. Engine objects are exempt because they are stored as references and
        // not walked. Longer cycles, such as A to B to A, are ended by the depth limit instead.
        if (info.fieldClass == ScriptingFieldGetParent(info.field))
        {
            const bool isEngineObject = core != nullptr && core->object != nullptr &&
                                        ScriptingClassHasParent(info.fieldClass, core->object);
            if (!isEngineObject)
                return false;
        }
    }
    const bool isList = info.fieldClass != nullptr && ScriptingClassIsGenericList(info.fieldClass);
    // Plain values and structs pass at any depth: a struct cannot contain itself by value, so a
    // cycle has to go through a class, an array or a list, and those stop here.
    if (info.depth >= kSerializationDepthLimit &&
        (info.typeKind == kFieldTypeClass || info.typeKind == kFieldTypeArray || isList))
    {
        if (!list.depthErrorReported)
        {
            ReportDepthLimit(info);
            list.depthErrorReported = true;
        }
        return false;
    }
    // A dot cannot occur in a field name written in C#, so such a field was not declared by hand
    // in a script.
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((info.fieldAttributes & kFieldAccessMask) == kFieldPublicAccess)
        return true;
    // The attribute is asked of the class being walked, so during a base-class walk it is the base
    // class that has to carry it.
    if (core != nullptr && core->serializePrivateVariables != nullptr &&
        ScriptingClassHasAttribute(walkedClass, core->serializePrivateVariables))
        return true;
    if (core != nullptr && FieldHas(info, core->serializeField))
        return true;
    return core != nullptr && FieldHas(info, core->serializeReference);
}

// Appends the commands for one accepted field, or none if nothing can store it. The order of
// attempts matters: array or list, fixed buffer, traits row, managed reference, nested class. Each
// branch that takes the field returns, so a field is never emitted twice.
void EmitSerializationCommandsForField(const CommandBuildContext& context, const FieldBuildInfo& info,
                                       SerializationCommandList& list)
{
    const TransferFunctionScriptingTraits& traits = *context.traits;
    // A nonzero variant asks for a list limited to what may hold object references. Rows without
    // references are skipped, and nested classes are kept only if something inside them was
    // emitted.
    const bool referencesOnly = info.key.variant != 0;
    const CoreScriptingClasses* core = info.coreClasses;
    const bool isSerializeReference = core != nullptr && FieldHas(info, core->serializeReference);
    const bool isList = info.fieldClass != nullptr && ScriptingClassIsGenericList(info.fieldClass);

    if (info.typeKind == kFieldTypeArray || isList)
    {
        ScriptingClassPtr element = info.elementClass;
        if (element == nullptr)
            return;
        SerializationCommand command = MakeFieldCommand(info);
        // Arrays use two functions: execute handles the field as a whole, and elementExecute,
        // chosen below, handles its contents.
        command.execute = traits.arrayFieldCommand;
        const ScriptingTypeCommands* row = FindTypeCommands(traits, element, info);
        // The row is tried before the reference marker, so an array of engine objects stays an
        // array of object references even when the field carries that marker.
        if (row != nullptr && row->arrayCommand != nullptr)
        {
            if (referencesOnly && !row->mayHoldObjectReferences)
                return;
            command.elementExecute = row->arrayCommand;
            command.metaFlags = info.extraMetaFlags | row->metaFlags;
            list.commands.push_back(command);
            return;
        }
        const uint8_t elementKind = TypeKindOfClass(element);
        // This refuses arrays of arrays and lists of lists, as well as generic instances as
        // elements: their kind is neither value type nor class.
        if (elementKind != kFieldTypeValueType && elementKind != kFieldTypeClass)
            return;
        // MakeFieldCommand answered this for the array or list class; from here on it has to
        // describe the element.
        command.isValueType = ScriptingClassIsValueType(element);
        if (isSerializeReference)
        {
            if (IsSerializableNestedClass(element, true) && !referencesOnly)
            {
                command.elementExecute = traits.managedReferenceCommands.arrayCommand;
                command.isManagedReference = true;
                list.commands.push_back(command);
            }
            return;
        }
        if (!IsSerializableNestedClass(element, false))
            return;
        SerializationCommandList nested;
        WalkNested(context, info, element, list, nested);
        // An ordinary list keeps the command even when the element class has no stored fields,
        // because the element count is still part of the data.
        if (!referencesOnly || !nested.commands.empty())
        {
            command.elementExecute = traits.nestedClassCommands.arrayCommand;
            AppendNested(list, command, nested);
        }
        return;
    }

    if (info.typeKind == kFieldTypeValueType && info.container != nullptr)
    {
        ScriptingClassPtr fixedBuffer = FixedBufferAttributeClass();
        if (fixedBuffer != nullptr && ScriptingFieldHasAttribute(info.field, fixedBuffer))
        {
            // The compiler wraps a fixed buffer in a generated struct whose single field has the
            // element type, so that field is where the type is found.
            ScriptingFieldPtr elementField = ScriptingClassGetFieldByName(info.fieldClass, "FixedElementField");
            ScriptingClassPtr element =
                elementField != nullptr ? ScriptingTypeGetClass(ScriptingFieldGetType(elementField)) : nullptr;
            for (const ScriptingTypeCommands& row : traits.entries)
            {
                if (element != nullptr && row.scriptClass == element && row.fixedBufferCommand != nullptr)
                {
                    if (referencesOnly)
                        return;
                    SerializationCommand command = MakeFieldCommand(info);
                    command.execute = row.fixedBufferCommand;
                    // Until now the element class was the wrapper struct; the command needs the
                    // real element type.
                    command.elementClass = element;
                    command.elementTypeName = ScriptingClassGetName(element);
                    command.metaFlags = info.extraMetaFlags | row.metaFlags | kMetaFixedBuffer;
                    list.commands.push_back(command);
                    return;
                }
            }
            // Ends here even without a matching row, so the generated wrapper is never walked as
            // if it were an ordinary nested struct.
            return;
        }
    }

    const ScriptingTypeCommands* row = FindTypeCommands(traits, info.fieldClass, info);
    if (row != nullptr && row->fieldCommand != nullptr)
    {
        if (referencesOnly && !row->mayHoldObjectReferences)
            return;
        SerializationCommand command = MakeFieldCommand(info);
        command.execute = row->fieldCommand;
        command.metaFlags = info.extraMetaFlags | row->metaFlags;
        list.commands.push_back(command);
        return;
    }
    bool goesOn = info.typeKind == kFieldTypeValueType || info.typeKind == kFieldTypeClass;
    // Each generic instance is a class of its own, so comparing it with the open definition would
    // fail; the names are compared instead. Other generic instances are dropped.
    if (info.typeKind == kFieldTypeGenericInstance && core != nullptr && core->exposedReference_1 != nullptr)
        goesOn = std::strcmp(ScriptingClassGetName(info.fieldClass), ScriptingClassGetName(core->exposedReference_1)) == 0;
    if (!goesOn)
        return;
    SerializationCommand command = MakeFieldCommand(info);
    if (isSerializeReference)
    {
        command.execute = traits.managedReferenceCommands.fieldCommand;
        command.isManagedReference = true;
        list.commands.push_back(command);
        return;
    }
    if (!IsSerializableNestedClass(info.fieldClass, false))
        return;
    SerializationCommandList nested;
    // The nested commands are collected apart because their number must be known before the parent
    // command is appended.
    WalkNested(context, info, info.fieldClass, list, nested);
    if (!referencesOnly || !nested.commands.empty())
    {
        command.execute = traits.nestedClassCommands.fieldCommand;
        AppendNested(list, command, nested);
    }
}

// Order is the contract here: the before-callback, base-class fields, own fields, then the
// after-callback. Reader and writer lists must agree on field order, since streamed data is read
// back by position.
void BuildSerializationCommands(const CommandBuildContext& context, SerializationCommandList& list, bool isBaseClass,
                                const FieldBuildInfo* container)
{
    const CoreScriptingClasses* core = context.coreClasses;
    // Base-class walks skip the callbacks, so an object gets them once, resolved on its most
    // derived class.
    if (!isBaseClass)
        EmitCallback(context, list, false);

    ScriptingClassPtr parent = ScriptingClassGetParent(context.klass);
    // The engine base classes end the climb, so their own fields do not enter the list of a
    // script.
    const bool stopsAtParent = parent == nullptr || IsGenericDictionary(parent) ||
                               (core != nullptr && (parent == core->monoBehaviour || parent == core->scriptableObject ||
                                                    parent == core->object));
    if (!stopsAtParent)
    {
        CommandBuildContext base = context;
        base.klass = parent;
        BuildSerializationCommands(base, list, true, nullptr);
    }

    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(context.klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        FieldBuildInfo info;
        info.field = field;
        info.type = ScriptingFieldGetType(field);
        if (info.type == nullptr)
            continue;
        info.typeKind = ScriptingTypeGetKind(info.type);
        ScriptingClassPtr typeClass = ScriptingTypeGetClass(info.type);
        if (info.typeKind == kFieldTypeArray)
        {
            // For an array type the runtime hands back the element class, so the one-dimensional
            // array class is built from it.
            info.elementClass = typeClass;
            info.fieldClass = typeClass != nullptr ? ScriptingClassGetArrayClass(typeClass, 1) : nullptr;
        }
        else
        {
            info.fieldClass = typeClass;
            // For a field that is neither array nor list both classes are the same, and
            // object-reference commands use elementClass as the type to look for.
            info.elementClass = typeClass != nullptr && ScriptingClassIsGenericList(typeClass) ? ListElementClass(typeClass)
                                                                                               : typeClass;
        }
        info.fieldAttributes = ScriptingFieldGetFlags(field);
        info.name = ScriptingFieldGetName(field);
        info.key = context.key;
        info.depth = context.depth;
        info.coreClasses = core;
        info.container = container;
        if (ShouldTransferField(list, context.klass, info))
            EmitSerializationCommandsForField(context, info, list);
    }

    // For the remap kind, variant 0 gets no after-callback, while its other variants do.
    const bool isFullRemap = context.key.kind == kTransferKindRemapPPtr && context.key.variant == 0;
    if (!isBaseClass && !isFullRemap)
        EmitCallback(context, list, true);
}

// Returns false before touching the list, so a caller can reuse that list after a failure.
bool BuildTemporaryCommands(CommandListKey key, ScriptingClassPtr klass, SerializationCommandList& list)
{
    const TransferFunctionScriptingTraits* traits = GetTransferScriptingTraits(key.kind);
    if (traits == nullptr || klass == nullptr)
        return false;
    CommandBuildContext context;
    context.klass = klass;
    // This may be null; the walk tests it before use, and then fields need public access to be
    // accepted.
    context.coreClasses = GetCoreScriptingClasses();
    context.depth = 0;
    context.key = key;
    context.traits = traits;
    BuildSerializationCommands(context, list, false, nullptr);
    return true;
}

void BuildCommandsForKey(CommandListKey key, ScriptingClassPtr klass, SerializationCache::CacheEntry& entry,
                         bool* depthErrorReported)
{
    if (entry.usedSlots >= SerializationCache::kSlotCount)
        return;
    SerializationCommandList& list = entry.lists[entry.usedSlots];
    // Carries the flag over from lists built earlier for the same class, so several transfer kinds
    // do not repeat one error.
    list.depthErrorReported = *depthErrorReported;
    if (!BuildTemporaryCommands(key, klass, list))
        return;
    // The slot is claimed only after a successful build. A kind without a traits table leaves it
    // free for the next key, and keys and lists stay paired by index.
    entry.keys[entry.usedSlots] = key;
    ++entry.usedSlots;
    *depthErrorReported = *depthErrorReported || list.depthErrorReported;
}

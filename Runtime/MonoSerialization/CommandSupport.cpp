/*
 * Connects serialization commands to the script objects they work on and converts between script
 * and engine values. RunTopLevelCommands picks the command list for an object's class, points the
 * context at the object and hands the list to RunSerializationCommands. Nested commands get a
 * context of their own from NestedFieldTarget, so the outer one stays as it was for the fields
 * that follow. The array converters empty their output first and take the element count from the
 * ArrayInfo, not from the array's capacity.
 */
#include "Runtime/MonoSerialization/CommandSupport.h"

#include "Runtime/MonoSerialization/SerializationCache.h"
#include "Runtime/MonoSerialization/SerializationCommandBuilder.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingMethod.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace CommandSupport
{
void InvokeCallback(const SerializationCommand& command, const SerializationCommandContext& context)
{
    if (command.callbackMethod == nullptr || context.target == nullptr)
        return;
    // Without a target the method has nothing to run on, as when an array element is described
    // without an instance.
    ScriptingInvocation invocation(command.callbackMethod);
    if (context.isManagedObject)
        invocation.SetTarget(static_cast<ScriptingObjectPtr>(context.target));
    else
        invocation.SetValueTarget(static_cast<uint8_t*>(context.target) + context.valueOffset);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception); // a throwing callback is logged; the transfer goes on
}

// A class named Texture gives "PPtr<$Texture>", a null class "PPtr<$>". The pointer from c_str()
// lasts only as long as this object, so callers keep it in a local while the name is in use.
ReferenceTypeName::ReferenceTypeName(ScriptingClassPtr klass)
{
    m_Text = "PPtr<$";
    if (klass != nullptr)
        m_Text += ScriptingClassGetName(klass);
    m_Text += ">";
}

ScriptingObjectPtr StringObject(const core::string& text)
{
    // Strings are objects; the access layer keeps their type apart.
    return reinterpret_cast<ScriptingObjectPtr>(ScriptingStringNewUTF16(text.c_str(), text.size()));
}

void CallGUIStyleAfterDeserialize(ScriptingObjectPtr style)
{
    if (style == nullptr)
        return;
    ScriptingMethodPtr method =
        ScriptingClassGetMethodByName(ScriptingObjectGetClass(style), "InternalOnAfterDeserialize", 0);
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(style, method);
    // The exception is caught here and not passed on, so the caller carries on after a failing
    // hook.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

core::string ScriptStringToEngine(ScriptingObjectPtr string)
{
    return ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(string));
}

void ScriptStringArrayToEngine(const ArrayInfo& info, dynamic_array<core::string>& texts)
{
    // A list with 3 entries in an items array of 4 has length 3, so the unused last slot is not
    // converted.
    const int32_t count = info.array != nullptr ? info.length : 0;
    texts.clear();
    for (int32_t i = 0; i < count; ++i)
        texts.push_back(ScriptStringToEngine(*ScriptingArrayGetObjectElementAddress(info.array, i)));
}

void EngineObjectArrayToReferences(const ArrayInfo& info, dynamic_array<int32_t>& instanceIDs)
{
    const int32_t count = info.array != nullptr ? info.length : 0;
    instanceIDs.clear();
    // Null elements are kept as entries, so index i of the result still matches index i of the
    // array.
    for (int32_t i = 0; i < count; ++i)
        instanceIDs.push_back(GetInstanceIDFromScriptingWrapper(*ScriptingArrayGetObjectElementAddress(info.array, i)));
}

int32_t ElementSize(ScriptingClassPtr elementClass)
{
    return elementClass != nullptr ? ScriptingClassGetArrayElementSize(elementClass) : 8;
}

SerializationCommandContext NestedFieldTarget(const SerializationCommand& command,
                                              const SerializationCommandContext& context)
{
    if (command.isValueType && context.target != nullptr)
        return context.NestedValue(command);
    // Reached for a class field, or for a value whose context has no target. A class field without
    // a target ends with a null inner.target, because NestedClassObject has no slot to read.
    SerializationCommandContext inner = context;
    inner.arrayInfo = nullptr;
    inner.isManagedObject = true;
    inner.valueOffset = -1;
    inner.targetClass = command.fieldClass;
    inner.target =
        command.isValueType ? ScriptingObjectNew(command.fieldClass) : NestedClassObject(context, command, true);
    return inner;
}
} // namespace CommandSupport

bool CommandSupport::RunTopLevelCommands(CommandListKey key, ScriptingObjectPtr object,
                                         SerializationCommandContext& context)
{
    if (object == nullptr)
        return false;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    SerializationCache::CacheEntry* entry = SerializationCache::GetOrCreateEntry(klass);
    const SerializationCommandList* list = entry != nullptr ? entry->FindCommands(key) : nullptr;
    // Declared outside the branch because list may point at it until the run below has ended.
    SerializationCommandList temporary;
    if (list == nullptr)
    {
        if (!BuildTemporaryCommands(key, klass, temporary))
            return false;
        list = &temporary;
    }
    // Set only once a list is found, so a false return leaves the context unchanged.
    context.target = object;
    context.targetClass = klass;
    const SerializationCommand* begin = list->commands.data();
    const int32_t count = static_cast<int32_t>(list->commands.size());
    RunSerializationCommands(CommandSpan{begin, begin + count, count}, context);
    return true;
}

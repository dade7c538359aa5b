/*
 * Stores what the readers have read into managed arrays: RunArrayFieldCommand loads the field's
 * array into a local record, the element command changes that record through context.arrayInfo,
 * and the result goes back to the field.
 */
#include "Runtime/MonoSerialization/ReadCommandSupport.h"

#include "Runtime/Scripting/Backend/ScriptingClass.h"

namespace CommandSupport
{
void StoreStrings(const SerializationCommand& command, SerializationCommandContext& context,
                  const dynamic_array<core::string>& texts)
{
    if (context.arrayInfo == nullptr)
        return;
    ArrayInfo& info = *context.arrayInfo;
    // May put a new array into info, so the elements are stored through info only afterwards.
    if (!ResizeManagedArray(info, static_cast<int32_t>(texts.size()), command.elementClass))
        return;
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetObject(info.array, static_cast<int32_t>(i), StringObject(texts[i]));
}

void CallGUIStylesAfterDeserialize(const SerializationCommandContext& context)
{
    if (context.arrayInfo == nullptr)
        return;
    const ArrayInfo& info = *context.arrayInfo;
    for (int32_t i = 0; info.array != nullptr && i < info.length; ++i)
        CallGUIStyleAfterDeserialize(*ScriptingArrayGetObjectElementAddress(info.array, i));
}

void RunArrayFieldCommand(const SerializationCommand& command, SerializationCommandContext& context,
                          bool nullListIsEmpty)
{
    ScriptingArrayAccessor accessor(context, command);
    ArrayInfo info = accessor.Read();
    // A null plain array is not replaced here: its length stays -1, and unless the element command
    // makes an array, the field is not written.
    if (nullListIsEmpty && info.length == -1 && context.target != nullptr && command.fieldClass != nullptr &&
        ScriptingClassIsGenericList(command.fieldClass))
        ResizeManagedArray(info, 0, command.elementClass);
    SerializationCommandContext inner = context;
    inner.arrayInfo = &info;
    command.elementExecute(command, inner);
    if (info.length != -1)
        accessor.Write(info);
}
} // namespace CommandSupport

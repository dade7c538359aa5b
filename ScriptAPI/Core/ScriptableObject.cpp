/*
 * Asks the engine to make an instance of a script type and narrows the plain object it returns to
 * ScriptableObject.
 */
#include "ScriptAPI/Core/ScriptableObject.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace QuarnEngine
{
ScriptRuntime::Ref<ScriptableObject> ScriptableObject::CreateInstance(ScriptRuntime::Ref<System::Type> type)
{
    // Being static, the lookup object is built once and reused.
    static ScriptRuntime::InternalCall<
        ScriptBindingTypes::QuarnEngine_ScriptableObject__CreateScriptableObjectInstanceFromType>
        s_Call("QuarnEngine.ScriptableObject::CreateScriptableObjectInstanceFromType(System.Type,System.Boolean)");
    return ScriptRuntime::As<ScriptableObject>(s_Call.Get()(type.Get(), true));
}
} // namespace QuarnEngine

/*
 * Advances a coroutine's enumerator, or calls a method by name with at most one argument, for
 * callers that work with raw addresses and plain objects. Bad arguments are reported as script
 * exceptions.
 */
#include "ScriptAPI/Core/SetupCoroutine.h"

namespace QuarnEngine
{
void SetupCoroutine::InvokeMoveNext(ScriptRuntime::Ref<System::Collections::IEnumerator> enumerator,
                                    void* returnValueAddress)
{
    // Checked before MoveNext, so a null address raises without advancing the enumerator.
    if (returnValueAddress == nullptr)
        ScriptRuntime::ThrowArgument("Return value address cannot be 0.", "returnValueAddress");
    *static_cast<bool*>(returnValueAddress) = enumerator->MoveNext();
}

ScriptRuntime::Ref<System::Object> SetupCoroutine::InvokeMember(ScriptRuntime::Ref<System::Object> behaviour,
                                                                ScriptRuntime::Ref<System::String> name,
                                                                ScriptRuntime::Ref<System::Object> variable)
{
    if (behaviour.IsNull() || name.IsNull())
        ScriptRuntime::ThrowNullReference();
    const std::string methodName = name->ToUtf8();
    const ScriptRuntime::Method* method = nullptr;
    // Searches from the object's own class up through its parents and stops at the first match, so
    // the most derived method wins. A null variable selects the version without parameters, so
    // null cannot be passed as an argument.
    for (ScriptRuntime::Class* klass = behaviour->GetClass(); klass != nullptr && method == nullptr;
         klass = klass->GetParent())
        method = klass->FindMethod(methodName.c_str(), variable.IsNull() ? 0 : 1);
    if (method == nullptr)
        ScriptRuntime::ThrowArgument("No method " + methodName + " taking " + (variable.IsNull() ? "0" : "1") +
                                     " parameters.");
    System::Object* argument = variable.Get();
    System::Exception* exception = nullptr;
    System::Object* result =
        ScriptRuntime::InvokeMethodWithObjects(method, behaviour.Get(), nullptr, &argument, variable.IsNull() ? 0 : 1,
                                               &exception);
    // The invocation hands back a script exception through the pointer; raising it again lets the
    // caller see it.
    if (exception != nullptr)
        ScriptRuntime::Raise(exception);
    return ScriptRuntime::Ref<System::Object>(result);
}
} // namespace QuarnEngine

/*
 * Checks coroutine starts and stops made by a script behaviour and hands them to the engine's
 * MonoBehaviourBindings. Each method first makes sure the native behaviour still exists and only
 * then looks at its argument. A null argument raises when starting and is ignored when stopping.
 */
#include "ScriptAPI/MonoBehaviour.h"

#include "Runtime/Mono/MonoBehaviourBindings.h"

namespace QuarnEngine
{
namespace MonoBehaviourCpp
{
// Script code calling through a wrapper whose native behaviour is gone raises, as a member call on a
// destroyed engine object does.
void RequireNative(const MonoBehaviour* self)
{
    // The engine zeroes this pointer when it destroys the native object, while the script wrapper
    // can live on.
    if (self->GetCachedPtr() == nullptr)
        ScriptRuntime::ThrowNullReference("The MonoBehaviour has been destroyed but you are still trying to access it.");
}
} // namespace MonoBehaviourCpp

ScriptRuntime::Ref<Coroutine> MonoBehaviour::StartCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine)
{
    MonoBehaviourCpp::RequireNative(this);
    if (routine.IsNull())
        ScriptRuntime::ThrowArgumentNull("routine");
    // The binding takes a System::Object, so the interface reference is converted by its runtime
    // type.
    auto* enumerator = dynamic_cast<System::Object*>(routine.Get());
    return ScriptRuntime::Ref<Coroutine>(
        static_cast<Coroutine*>(MonoBehaviourBindings::StartCoroutineManaged2(this, enumerator)));
}

ScriptRuntime::Ref<Coroutine> MonoBehaviour::StartCoroutine(ScriptRuntime::Ref<System::String> methodName,
                                                            ScriptRuntime::Ref<System::Object> value)
{
    MonoBehaviourCpp::RequireNative(this);
    if (methodName.IsNull())
        ScriptRuntime::ThrowArgumentNull("methodName");
    // Only the method name must be non-null; the argument is passed on unchecked.
    return ScriptRuntime::Ref<Coroutine>(static_cast<Coroutine*>(
        MonoBehaviourBindings::StartCoroutineManaged(this, methodName.Get(), value.Get())));
}

void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<Coroutine> routine)
{
    MonoBehaviourCpp::RequireNative(this);
    // Stopping null does nothing, but on a destroyed behaviour it has already raised above.
    if (!routine.IsNull())
        MonoBehaviourBindings::StopCoroutineManaged(this, routine.Get());
}

void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<System::Collections::IEnumerator> routine)
{
    MonoBehaviourCpp::RequireNative(this);
    if (!routine.IsNull())
        MonoBehaviourBindings::StopCoroutineFromEnumeratorManaged(this, dynamic_cast<System::Object*>(routine.Get()));
}

void MonoBehaviour::StopCoroutine(ScriptRuntime::Ref<System::String> methodName)
{
    MonoBehaviourCpp::RequireNative(this);
    if (!methodName.IsNull())
        MonoBehaviourBindings::StopCoroutine(this, methodName.Get());
}

void MonoBehaviour::StopAllCoroutines()
{
    MonoBehaviourCpp::RequireNative(this);
    MonoBehaviourBindings::StopAllCoroutines(this);
}
} // namespace QuarnEngine

/*
 * Turns coroutine calls from script code into calls on the Coroutine class. Each start or stop
 * first maps the script object to its native behaviour through NativeOf; without one, a start
 * returns null and a stop does nothing. The release takes the native record directly and needs no
 * behaviour.
 */
#include "Runtime/Mono/MonoBehaviourBindings.h"

#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"

#include <cstring>

namespace MonoBehaviourBindingsCpp
{
// Null for a null script object, for one whose native pointer is null, and for a native object of
// another type.
MonoBehaviour* NativeOf(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return nullptr;
    Object* native = nullptr;
    // The pointer is read from 16 bytes into the script object, so this offset and the layout of
    // the script class must change together.
    std::memcpy(&native, reinterpret_cast<const char*>(self) + 16, sizeof(native));
    return native != nullptr ? DynamicObjectCast<MonoBehaviour>(native) : nullptr;
}
} // namespace MonoBehaviourBindingsCpp

namespace MonoBehaviourBindings
{
using MonoBehaviourBindingsCpp::NativeOf;

ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value)
{
    MonoBehaviour* behaviour = NativeOf(self);
    if (behaviour == nullptr)
        return nullptr;
    // The local copy keeps the characters behind c_str() alive until the call returns.
    const core::string name = ScriptingStringToCoreString(methodName);
    return Coroutine::StartCoroutineByName(*behaviour, name.c_str(), value);
}

ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    MonoBehaviour* behaviour = NativeOf(self);
    return behaviour != nullptr ? Coroutine::StartCoroutineFromEnumerator(*behaviour, enumerator) : nullptr;
}

void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    if (MonoBehaviour* behaviour = NativeOf(self))
    {
        const core::string name = ScriptingStringToCoreString(methodName);
        Coroutine::StopCoroutineByName(*behaviour, name.c_str());
    }
}

void StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    if (MonoBehaviour* behaviour = NativeOf(self))
        Coroutine::StopCoroutineRecord(*behaviour, Coroutine::FromScriptObject(routine));
}

void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    if (MonoBehaviour* behaviour = NativeOf(self))
        Coroutine::StopCoroutineByEnumerator(*behaviour, enumerator);
}

void StopAllCoroutines(ScriptingObjectPtr self)
{
    if (MonoBehaviour* behaviour = NativeOf(self))
        Coroutine::StopAllCoroutines(*behaviour);
}

void ReleaseCoroutine(void* record)
{
    Coroutine::ReleaseScriptCoroutine(static_cast<Coroutine*>(record));
}
} // namespace MonoBehaviourBindings

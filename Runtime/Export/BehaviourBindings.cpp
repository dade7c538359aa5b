// The natives of the script classes QuarnEngine.Behaviour (its registration state), QuarnEngine.MonoBehaviour
// (delayed calls of its own methods, coroutines started and stopped by script code, its GUI-layout flag
// and script class name), QuarnEngine.Coroutine (the release of the native record by the script
// object's finaliser) and QuarnEngine.ScriptableObject (native hosts for new script objects). The
// engine's behaviour, coroutine scheduler and delayed-call manager do the work; these check the receiver
// and convert. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/DelayedInvoke.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"

namespace BehaviourBindingsCpp
{
// A script string as the engine takes it: null stays a null C string. `storage` keeps the text alive.
const char* CString(ScriptingStringPtr text, core::string& storage)
{
    if (text == nullptr)
        return nullptr;
    storage = ScriptingStringToCoreString(text);
    return storage.c_str();
}
} // namespace BehaviourBindingsCpp

namespace BehaviourBindings
{
bool get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Behaviour>(self).IsAddedToManager();
}
} // namespace BehaviourBindings

namespace MonoBehaviourBindings
{
using BehaviourBindingsCpp::CString;

void InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr methodName, float time, float repeatRate)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    core::string name;
    ::InvokeDelayed(behaviour, CString(methodName, name), time, repeatRate);
}

void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    core::string name;
    ::CancelInvoke(behaviour, CString(methodName, name));
}

void Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    ::CancelInvokeAll(GetNativeOfScriptObject<MonoBehaviour>(self));
}

bool IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    core::string name;
    return ::IsInvoking(behaviour, CString(methodName, name));
}

bool Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return ::IsInvokingAll(GetNativeOfScriptObject<MonoBehaviour>(self));
}

// A required argument: null, or an object whose native object is gone, raises ArgumentNullException.
bool IsObjectMonoBehaviour(ScriptingObjectPtr obj)
{
    Object* native = obj != nullptr ? ScriptingObjectWithIntPtrField<Object>(obj).GetPtr() : nullptr;
    if (native == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("obj"));
    return native->GetInstanceID() != 0 && MonoBehaviour::IsObjectMonoBehaviour(native);
}

ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr methodName,
                                         ScriptingObjectPtr value)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    core::string name;
    return Coroutine::StartCoroutineByName(behaviour, CString(methodName, name), value);
}

ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return Coroutine::StartCoroutineFromEnumerator(GetNativeOfScriptObject<MonoBehaviour>(self), enumerator);
}

void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr methodName)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    core::string name;
    if (const char* text = CString(methodName, name))
        Coroutine::StopCoroutineByName(behaviour, text);
}

void StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr routine)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    if (Coroutine* record = Coroutine::FromScriptObject(routine))
        Coroutine::StopCoroutineRecord(behaviour, record);
}

void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    if (enumerator != nullptr)
        Coroutine::StopCoroutineByEnumerator(behaviour, enumerator);
}

void StopAllCoroutines(ScriptingObjectPtr self)
{
    Coroutine::StopAllCoroutines(GetNativeOfScriptObject<MonoBehaviour>(self));
}

bool get_useGUILayout(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<MonoBehaviour>(self).GetUseGUILayout();
}

void set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    GetNativeOfScriptObject<MonoBehaviour>(self).SetUseGUILayout(value);
}

ScriptingStringPtr GetScriptClassName(ScriptingObjectPtr self)
{
    MonoBehaviour& behaviour = GetNativeOfScriptObject<MonoBehaviour>(self);
    ScriptingObjectPtr instance = behaviour.GetInstance();
    ScriptingClassPtr klass =
        instance != nullptr ? ScriptingObjectGetClass(instance) : behaviour.GetManagedRef().GetScriptClass();
    return ScriptingStringNew(klass != nullptr ? ScriptingClassGetName(klass) : "");
}
} // namespace MonoBehaviourBindings

namespace CoroutineBindings
{
// While the coroutine still runs or waits, only the record's hold on the script object goes; the record
// itself goes when the coroutine ends.
void ReleaseCoroutine(void* ptr)
{
    Coroutine::ReleaseScriptCoroutine(static_cast<Coroutine*>(ptr));
}
} // namespace CoroutineBindings

namespace ScriptableObjectBindings
{
// The script constructor's call: an object made with `new` (without a native object) is warned about and
// still given a native host; one CreateInstance made already has its host.
void CreateScriptableObject(ScriptingObjectPtr self)
{
    AdoptScriptableObjectCreatedWithNew(self);
}

ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingSystemTypePtr type, bool applyDefaultsAndReset)
{
    return Scripting::CreateScriptableObjectWithType(type, applyDefaultsAndReset);
}
} // namespace ScriptableObjectBindings

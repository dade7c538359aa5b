/*
 * Binds a native behaviour to its script: it holds the script's instance ID and a counted
 * reference to the script's cache, from which kind, class, execution order and message methods are
 * read. SetScript and SetScriptClass choose a script and end in RebuildInstance, which releases
 * the old binding, takes a cache and then creates or adopts the script object.
 * SetScriptWhileLoading is a shorter route for an owner that has no binding yet. The script object
 * itself belongs to the owner, which is therefore passed into the calls that need it.
 */
#include "Runtime/Mono/ManagedMonoBehaviourRef.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLogException.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

namespace ManagedMonoBehaviourRefCpp
{
MonoScript* ResolveScript(int32_t instanceID)
{
    // ID 0 means no script, and an ID that names some other kind of object gives null as well.
    return instanceID != 0 ? DynamicObjectCast<MonoScript>(InstanceIDToObject(instanceID)) : nullptr;
}
} // namespace ManagedMonoBehaviourRefCpp

void ManagedMonoBehaviourRef::SetCache(MonoScriptCache* cache)
{
    // Retain comes before Release so that setting the cache already held cannot drop its last
    // reference in between.
    if (cache != nullptr)
        cache->Retain();
    if (m_Cache != nullptr)
        m_Cache->Release();
    m_Cache = cache;
    // This points into the cache's own array, so it is valid only while the reference is held and
    // the array is not resized.
    m_Methods = cache != nullptr ? cache->methods.data() : nullptr;
    m_MethodCount = cache != nullptr ? cache->methods.size() : 0;
    GameObject::NoteScriptBindingChange(); // the message bits are the script's
}

ScriptingMethodPtr ManagedMonoBehaviourRef::GetMethod(int32_t slot) const
{
    // A negative slot becomes a huge unsigned value in the cast, so one comparison rejects both
    // ends of the range, and an empty binding with count 0 rejects every slot.
    return static_cast<size_t>(slot) < m_MethodCount ? m_Methods[slot] : nullptr;
}

int32_t ManagedMonoBehaviourRef::GetExecutionOrder() const
{
    return m_Cache != nullptr ? m_Cache->executionOrder : 0;
}

ScriptingClassPtr ManagedMonoBehaviourRef::GetScriptClass() const
{
    return m_Cache != nullptr ? m_Cache->klass : nullptr;
}

int32_t ManagedMonoBehaviourRef::GetScriptKind() const
{
    return m_Cache != nullptr ? m_Cache->kind : kScriptKindUninitialized;
}

// Prefers the script asset's own answer and falls back to the bound class, which covers a class
// bound without an asset. Class Door in namespace Game gives "Game.Door", in the global namespace
// just "Door"; with neither asset nor class the result is empty.
core::string ManagedMonoBehaviourRef::GetScriptFullName() const
{
    if (MonoScript* script = ManagedMonoBehaviourRefCpp::ResolveScript(m_ScriptID))
        return script->GetScriptFullName();
    if (m_Cache != nullptr && m_Cache->klass != nullptr)
    {
        const char* nameSpace = ScriptingClassGetNamespace(m_Cache->klass);
        core::string name(ScriptingClassGetName(m_Cache->klass), kMemString);
        return nameSpace != nullptr && nameSpace[0] != '\0' ? core::string(nameSpace, kMemString) + "." + name : name;
    }
    return core::string();
}

core::string ManagedMonoBehaviourRef::GetScriptErrorText() const
{
    core::string name = GetScriptFullName();
    if (name.empty())
        name = "Unknown";
    // Kinds that can have an instance reach the default and give an empty text; RebuildInstance
    // asks for the text only when the kind is not one of them.
    switch (GetScriptKind())
    {
    case kScriptKindMissing:
        return Format("The referenced script (%s) on this Behaviour is missing!", name.c_str());
    case kScriptKindGeneric:
        return Format("The class named '%s' is generic. Generic MonoBehaviours are not supported!", name.c_str());
    case kScriptKindInterface:
        return Format("The class named '%s' is an interface. The script can't be an interface!", name.c_str());
    case kScriptKindAbstract:
        return Format("The class named '%s' is abstract. The script class can't be abstract!", name.c_str());
    case kScriptKindDoesNotExist:
        return Format("The class named '%s' does not exist!", name.c_str());
    case kScriptKindNotDerived:
        return Format("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", name.c_str());
    case kScriptKindUninitialized:
        return Format("The class named '%s' is not yet initialized!", name.c_str());
    default:
        return core::string();
    }
}

void ManagedMonoBehaviourRef::ReportMissingScript(MonoBehaviour& owner) const
{
    // Silent outside play and whenever a class is bound, so callers need not check first whether
    // anything is missing.
    if (!IsPlaying() || (m_Cache != nullptr && m_Cache->klass != nullptr))
        return;
    const GameObject* gameObject = owner.GetGameObjectPtr();
    WarningStringObject(Format("The referenced script on this Behaviour (Game Object '%s') is missing!",
                               gameObject != nullptr ? gameObject->GetName() : "<null>")
                            .c_str(),
                        owner.GetInstanceID());
}

// Decides whether a script's kind suits the owner. With a game object, scriptable-object kinds are
// refused. Without one, an owner that has no script yet takes anything, and one now bound to a
// scriptable-object kind refuses only MonoBehaviour scripts. An ID that resolves to no script is
// accepted, so a reference to a missing script keeps its ID.
bool ManagedMonoBehaviourRef::AcceptsScript(MonoBehaviour& owner, int32_t newScriptInstanceID) const
{
    MonoScript* script = ManagedMonoBehaviourRefCpp::ResolveScript(newScriptInstanceID);
    if (script == nullptr)
        return true;
    const int32_t kind = script->GetCacheKind();
    if (owner.GetGameObjectPtr() == nullptr)
    {
        if (m_ScriptID == 0)
            return true;
        if (IsScriptableObjectKind(GetScriptKind()))
            return kind != kScriptKindMonoBehaviour;
    }
    return !IsScriptableObjectKind(kind);
}

void ManagedMonoBehaviourRef::SetScript(MonoBehaviour& owner, int32_t scriptInstanceID, ScriptingObjectPtr transferObject)
{
    // The same script with a cache in place needs no rebuild, so the script object and its state
    // survive the repeated call.
    if (scriptInstanceID == m_ScriptID && m_Cache != nullptr)
    {
        ReportMissingScript(owner);
        return;
    }
    // A refused script is stored as 0, which resolves to null below, so the owner is still rebuilt
    // and loses its previous binding.
    m_ScriptID = AcceptsScript(owner, scriptInstanceID) ? scriptInstanceID : 0;
    MonoScript* script = ManagedMonoBehaviourRefCpp::ResolveScript(m_ScriptID);
    RebuildInstance(owner, script != nullptr ? script->GetScriptClass() : nullptr, transferObject);
}

// Returns false before changing anything when the script can't be bound here, which leaves the
// owner as it was. Once the ID and cache are set it returns true, even if construction fails.
bool ManagedMonoBehaviourRef::SetScriptWhileLoading(MonoBehaviour& owner, int32_t scriptInstanceID)
{
    // Only an owner nobody has bound: undoing a binding leaves managers and calls OnDisable,
    // which belongs on the main thread.
    if (scriptInstanceID == 0 || m_Cache != nullptr || owner.GetInstance() != nullptr)
        return false;
    // The thread-safe look-up is needed because this may run off the main thread, unlike
    // SetScript.
    MonoScript* script = DynamicObjectCast<MonoScript>(InstanceIDToObjectThreadSafe(scriptInstanceID, true));
    MonoScriptCache* cache = script != nullptr ? script->GetScriptCache() : nullptr;
    if (cache == nullptr || cache->klass == nullptr)
        return false;
    // What AcceptsScript answers for an owner without a script, and the kinds that get an instance.
    const bool accepted = owner.GetGameObjectPtr() == nullptr || !IsScriptableObjectKind(cache->kind);
    if (!accepted || (cache->kind != kScriptKindMonoBehaviour && !IsScriptableObjectKind(cache->kind)))
        return false;

    // Both are set before construction and kept if it fails, so a later SetScript with the same ID
    // takes its early return and does not construct again.
    m_ScriptID = scriptInstanceID;
    SetCache(cache);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr instance = ScriptingObjectNewWithNativeObjectAndConstructor(cache->klass, &owner, &exception);
    if (exception != nullptr)
        ScriptingLogException(exception, owner.GetInstanceID(), nullptr, true);
    QUARN_WARN_RETURN_IF(
        instance == nullptr && IsPlaying(), true,
        Format("The script '%s' could not be instantiated!", script->GetScriptFullName().c_str()).c_str(),
        owner.GetInstanceID());
    return true;
}

void ManagedMonoBehaviourRef::SetScriptClass(MonoBehaviour& owner, ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    // A null class leaves the present binding untouched.
    if (klass == nullptr)
    {
        ReportMissingScript(owner);
        return;
    }
    MonoScript* script = nullptr;
    if (MonoManager* manager = GetMonoManagerPtr())
    {
        // An existing runtime script for the class is reused, and one is created only when none is
        // found, so behaviours of one class can share a script asset.
        script = manager->FindRuntimeScriptByClass(klass);
        if (script == nullptr)
            script = MonoScript::CreateScriptForClass(klass);
    }
    // The class's script asset is taken only for a class that can have an instance here; without it
    // the instance is rebuilt for the class alone, which reports the class's kind while playing.
    if (script != nullptr && CanCreateInstance(script->GetCacheKind(), klass))
    {
        // On failure the old script ID stays, but the rebuild below still goes ahead with the
        // requested class. EnsureCache compares classes, so the old script's cache is not taken
        // for a different class.
        if (script->GetScriptClass() != nullptr)
            m_ScriptID = script->GetInstanceID();
        else
            ErrorString(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                               ScriptingClassGetName(klass))
                            .c_str());
    }
    RebuildInstance(owner, klass, existing);
}

// Logs the reason when it answers false. Abstract classes are tested first because the second test
// would also catch them, with a less exact message.
bool ManagedMonoBehaviourRef::CanCreateInstance(int32_t kind, ScriptingClassPtr klass)
{
    const char* name = klass != nullptr ? ScriptingClassGetName(klass) : "Unknown";
    QUARN_FAIL_RETURN_IF(kind == kScriptKindAbstract, false,
                         Format("Can not create instance of abstract class '%s'.", name).c_str());
    QUARN_FAIL_RETURN_IF(
        kind != kScriptKindMonoBehaviour && !IsScriptableObjectKind(kind), false,
        Format("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name)
            .c_str());
    return true;
}

// Does nothing while a cache is held, so changing scripts requires ReleaseInstance first;
// otherwise the old class would stay bound.
void ManagedMonoBehaviourRef::EnsureCache(MonoScript* script, ScriptingClassPtr klass)
{
    if (m_Cache != nullptr)
        return;
    // The script's cache is shared only if it describes exactly the requested class. Otherwise a
    // cache is acquired for the class alone, carrying over the script's execution order, or 0
    // without a script.
    if (script != nullptr && script->GetScriptCache() != nullptr && script->GetScriptClass() == klass)
        SetCache(script->GetScriptCache());
    else
    {
        MonoScriptCache* cache = AcquireScriptCache(klass, nullptr, script != nullptr ? script->GetExecutionOrder() : 0);
        SetCache(cache);
        // Acquiring gave this function a reference and SetCache took its own. Giving the first one
        // back only now keeps the cache alive throughout and leaves one reference, held by the
        // binding.
        cache->Release();
    }
}

// Replaces the script object in a fixed order: leave the managers, release the old object and
// cache, bind the new cache, then create the object. A given transferObject is adopted instead of
// constructing a new one. A kind that can't have an instance still gets its cache, so
// GetScriptKind can tell why.
void ManagedMonoBehaviourRef::RebuildInstance(MonoBehaviour& owner, ScriptingClassPtr klass,
                                              ScriptingObjectPtr transferObject)
{
    const bool wasAdded = owner.IsAddedToManager();
    // Removal comes before the release so that it still runs with the old script object and method
    // table in place.
    if (wasAdded)
        owner.RemoveFromManager();

    ReleaseInstance(owner);
    EnsureCache(ManagedMonoBehaviourRefCpp::ResolveScript(m_ScriptID), klass);
    const int32_t kind = GetScriptKind();
    const bool valid = kind == kScriptKindMonoBehaviour || IsScriptableObjectKind(kind);
    if (valid && m_Cache->klass != nullptr)
    {
        ScriptingObjectPtr instance = nullptr;
        if (transferObject != nullptr)
            instance = AttachScriptingWrapper(transferObject, &owner);
        else
        {
            ScriptingExceptionPtr exception = nullptr;
            // An exception from the constructor is logged against the owner and does not stop the
            // rebuild; whether an object came back is judged separately below.
            instance = ScriptingObjectNewWithNativeObjectAndConstructor(m_Cache->klass, &owner, &exception);
            if (exception != nullptr)
                ScriptingLogException(exception, owner.GetInstanceID(), nullptr, true);
        }
        if (instance == nullptr && IsPlaying())
            WarningStringObject(
                Format("The script '%s' could not be instantiated!", GetScriptFullName().c_str()).c_str(),
                owner.GetInstanceID());
    }
    else if (!valid && IsPlaying())
        WarningStringObject(GetScriptErrorText().c_str(), owner.GetInstanceID());

    if (wasAdded && owner.IsAddedToManager())
        owner.AddToManager();
}

// Drops the cache even when there is no script object, because a binding can exist without one
// after a failed construction or for an unusable kind.
void ManagedMonoBehaviourRef::ReleaseInstance(MonoBehaviour& owner)
{
    if (owner.GetInstance() != nullptr)
        owner.SetCachedScriptingObject(nullptr);
    SetCache(nullptr);
}

// Gives state machine behaviours and scriptable objects their OnDisable calls while the object and
// method table still exist, so it must run before ReleaseInstance. The result tells whether a
// script object is still there; with none at the start it is true, as there is nothing to disable.
bool ManagedMonoBehaviourRef::DisableBeforeRelease(MonoBehaviour& owner)
{
    if (owner.GetInstance() == nullptr)
        return true;
    // A state machine behaviour qualifies if it is shared between animators or is not persistent.
    // One that is neither gets the calls only through the scriptable-object test below.
    const bool stateMachine =
        m_Cache != nullptr && m_Cache->isStateMachineBehaviour &&
        (m_Cache->isSharedBetweenAnimators || !owner.IsPersistent());
    if (stateMachine || IsScriptableObjectKind(GetScriptKind()))
    {
        if (ScriptingMethodPtr method = GetMethod(kSlotOnDisable))
            InvokeMethod(owner, method);
        // OnDisable is script code and may have destroyed the object, so the second call and the
        // result both check again that it is alive.
        if (owner.IsInstanceAlive())
            if (ScriptingMethodPtr method = GetMethod(kSlotOnDisableInternal))
                InvokeMethod(owner, method);
    }
    return owner.IsInstanceAlive();
}

// The owner's ID is set as the invocation's context and the argument count is fitted to the method
// before the call. True means that no exception came back.
bool ManagedMonoBehaviourRef::InvokeMethod(MonoBehaviour& owner, ScriptingMethodPtr method) const
{
    ScriptingInvocation invocation(owner.GetInstance(), method);
    invocation.SetContextInstanceID(owner.GetInstanceID());
    invocation.AdjustArgumentCountToMethod();
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeIfValid(&exception);
    return exception == nullptr;
}

// Accepts any parameter count, so it can find a method that CallMethodByName, which asks for one
// without parameters, does not.
ScriptingMethodPtr ManagedMonoBehaviourRef::FindMethod(const char* name) const
{
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr || name == nullptr)
        return nullptr;
    return ScriptingClassGetMethodWithFlags(klass, name, -1, kScriptingMethodInstanceOnly);
}

bool ManagedMonoBehaviourRef::CallMethodByName(MonoBehaviour& owner, const char* name) const
{
    ScriptingClassPtr klass = GetScriptClass();
    if (klass == nullptr || name == nullptr || owner.GetInstance() == nullptr)
        return false;
    ScriptingMethodPtr method = ScriptingClassGetMethodWithFlags(klass, name, -1, kScriptingMethodNoParameters);
    if (method == nullptr)
        return false;
    // The outcome is not passed on: true tells that a method was found and invoked, even if it
    // threw.
    InvokeMethod(owner, method);
    return true;
}

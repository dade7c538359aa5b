#pragma once
// The link of a script behaviour to the script world: the script asset (m_Script, an instance ID),
// the shared method cache of its class and a pointer to that cache's method array for the per-frame
// calls. Setting the script rebuilds the script instance; the texts for a missing or invalid script
// are reported from here.
//
// Threads: main thread, but for SetScriptWhileLoading and DeferScript, which the read of an object
// that no other thread sees yet calls on a loading thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

class MonoBehaviour;
class MonoScript;
struct MonoScriptCache;

class ManagedMonoBehaviourRef
{
public:
    ManagedMonoBehaviourRef() = default;
    ManagedMonoBehaviourRef(const ManagedMonoBehaviourRef&) = delete;
    ManagedMonoBehaviourRef& operator=(const ManagedMonoBehaviourRef&) = delete;

    // The same ID again reports a missing script; otherwise the ID is stored when accepted (else 0),
    // and the instance is rebuilt for the script's class. `transferObject`: a script object already
    // made for the owner (attached instead of a new one); null makes a new one.
    void SetScript(MonoBehaviour& owner, int32_t scriptInstanceID, ScriptingObjectPtr transferObject = nullptr);
    // Binds the owner straight to a class (a script asset found or made for it first when possible,
    // and used when CanCreateInstance agrees), with the given managed object as its instance when
    // not null (one script code made itself). A null class only reports a missing script.
    void SetScriptClass(MonoBehaviour& owner, ScriptingClassPtr klass, ScriptingObjectPtr existing = nullptr);
    // Leaves the managers around the rebuild when the owner is registered, rejoining afterwards.
    void RebuildInstance(MonoBehaviour& owner, ScriptingClassPtr klass, ScriptingObjectPtr transferObject);
    // Drops the script instance (its native pointer cleared) and releases the cache.
    void ReleaseInstance(MonoBehaviour& owner);
    // OnDisable (and its internal twin) of script-object hosts and shared state-machine behaviours
    // before the instance goes; whether the instance is still alive.
    bool DisableBeforeRelease(MonoBehaviour& owner);
    void ReportMissingScript(MonoBehaviour& owner) const;
    // Whether a script of that cache kind may give the class an instance here; the abstract and other
    // refused kinds are logged as errors.
    static bool CanCreateInstance(int32_t kind, ScriptingClassPtr klass);
    core::string GetScriptErrorText() const;
    bool AcceptsScript(MonoBehaviour& owner, int32_t newScriptInstanceID) const;

    // The guarded call: argument count adjusted to the method, InvokeIfValid; true when nothing threw.
    bool InvokeMethod(MonoBehaviour& owner, ScriptingMethodPtr method) const;
    // The parameterless instance method of that name on the class or its bases, called like InvokeMethod;
    // false when there is none.
    bool CallMethodByName(MonoBehaviour& owner, const char* name) const;
    ScriptingMethodPtr FindMethod(const char* name) const;

    // Reading through the persistent manager (a loading thread, or the main thread inside a file read,
    // where dereferencing the script asset the main-thread way is refused): for an owner without a
    // script, the script asset is found through the thread-safe look-up (read on the spot when it is
    // unread), and when its class can be instantiated the cache is taken and the instance
    // made and attached, so the script fields that follow are read into it. True when so bound;
    // otherwise nothing changed and the caller defers the ID.
    bool SetScriptWhileLoading(MonoBehaviour& owner, int32_t scriptInstanceID);
    // Keeps the ID for TakeDeferredScript: the owner binds it when it wakes, on the main thread,
    // where a missing or refused script is reported.
    void DeferScript(int32_t scriptInstanceID)
    {
        m_DeferredScriptID = scriptInstanceID;
        m_HasDeferredScript = true;
    }
    bool TakeDeferredScript(int32_t& scriptInstanceID)
    {
        if (!m_HasDeferredScript)
            return false;
        m_HasDeferredScript = false;
        scriptInstanceID = m_DeferredScriptID;
        return true;
    }
    // The ID a transfer writes: a deferred one not bound yet counts as the object's script.
    int32_t GetScriptInstanceID() const { return m_HasDeferredScript ? m_DeferredScriptID : m_ScriptID; }
    MonoScriptCache* GetCache() const { return m_Cache; }
    void SetCache(MonoScriptCache* cache);
    const ScriptingMethodPtr* GetMethods() const { return m_Methods; }
    ScriptingMethodPtr GetMethod(int32_t slot) const;
    int32_t GetExecutionOrder() const;
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetScriptKind() const; // -1 without cache
    core::string GetScriptFullName() const;

private:
    void EnsureCache(MonoScript* script, ScriptingClassPtr klass);

    int32_t m_ScriptID = 0;
    MonoScriptCache* m_Cache = nullptr;           // retained
    const ScriptingMethodPtr* m_Methods = nullptr; // the cache's array; null without a cache
    size_t m_MethodCount = 0;
    int32_t m_DeferredScriptID = 0;
    bool m_HasDeferredScript = false;
};

#pragma once
// ScriptingGCHandle: a numbered reference from engine memory to a managed object. Every native
// engine object embeds one as the link to its script wrapper, and every script-class proxy keeps one
// on its pinned array. Strong handles keep their target alive and also cache it; weak handles do not,
// and resolve to null once the target is gone. Only this header is seen by the object base (which
// sits below the scripting layer and reaches the runtime through ObjectScriptingHooks); the
// operations that call the runtime live in the .cpp.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

enum class ScriptingGCHandleKind : int32_t
{
    None = 0,
    Weak = 1,   // does not keep the target alive; no resurrection tracking
    Strong = 2, // pinned: keeps the target alive, and the record caches it
};

// A record starts empty (handle -1, kind None); its owner acquires and releases it, and a released
// record may be acquired again. The record owns its runtime handle but never frees it by itself:
// the owner calls Release. Threads: the owner's; the runtime's handle table takes its own lock.
class ScriptingGCHandle
{
public:
    static constexpr int64_t kNoHandle = -1;

    ScriptingGCHandle() = default;
    // A record of a handle that its owner made through the runtime's handle operations itself (the
    // object base, through its hooks). The object is kept only for strong handles.
    ScriptingGCHandle(int64_t handle, ScriptingGCHandleKind kind, ScriptingObjectPtr object)
        : m_Handle(handle), m_Kind(kind), m_Object(kind == ScriptingGCHandleKind::Strong ? object : nullptr)
    {
    }

    // Sets the kind. A null object leaves no handle (-1) whatever the kind; Weak makes a weak handle
    // and caches nothing; any other kind makes a strong pinned handle and caches the object. A handle
    // the record held before is not freed here: release it first.
    void Acquire(ScriptingObjectPtr object, ScriptingGCHandleKind kind);
    void AcquireStrong(ScriptingObjectPtr object) { Acquire(object, ScriptingGCHandleKind::Strong); }
    void AcquireWeak(ScriptingObjectPtr object) { Acquire(object, ScriptingGCHandleKind::Weak); }
    // Frees the runtime handle when there is one, then handle -1 and kind None. The cached object is
    // left as it is: with kind None the target rule no longer reads it.
    void Release();

    // The engine's one rule for the target: a strong handle gives the cached object; otherwise a
    // handle number is resolved through the runtime (null once a weak target is gone); else null.
    ScriptingObjectPtr Resolve() const;
    // The runtime's current target of a handle number; null once collected, and for -1.
    static ScriptingObjectPtr ResolveTarget(int64_t handle);

    bool HasTarget() const { return m_Handle != kNoHandle; }
    int64_t GetHandle() const { return m_Handle; }
    ScriptingGCHandleKind GetKind() const { return m_Kind; }
    ScriptingObjectPtr GetCachedObject() const { return m_Object; }

private:
    int64_t m_Handle = kNoHandle; // the runtime's 32-bit handle number, or -1
    ScriptingGCHandleKind m_Kind = ScriptingGCHandleKind::None;
    ScriptingObjectPtr m_Object = nullptr; // the target of a strong handle
};

// Frees a handle number unless it is -1.
void ScriptingGCHandleFree(int64_t handle);

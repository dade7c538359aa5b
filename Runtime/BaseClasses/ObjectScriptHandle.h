#pragma once
// The link from a native object to its script object: a GC handle number, its kind and, for a
// strong handle, the cached script object. A placeholder until the scripting layer's own
// ScriptingGCHandle takes its place; the scripting layer installs ObjectScriptingHooks, and without
// them no script object exists (the scripting manager has not started).
//
// Threads: main thread, like the scripting layer it stands for.
#include <cstddef>
#include <cstdint>

enum class ObjectScriptHandleKind : int32_t
{
    None = 0,
    Weak = 1,
    Strong = 2,
};

struct ObjectScriptHandle
{
    static constexpr int64_t kNoHandle = -1;

    int64_t handle = kNoHandle;
    ObjectScriptHandleKind kind = ObjectScriptHandleKind::None;
    void* cachedObject = nullptr;  // set for strong handles

    bool HasTarget() const { return handle != kNoHandle; }
};

// What the object base needs of the scripting layer. All functions are set together.
struct ObjectScriptingHooks
{
    // A strong GC handle on the script object.
    int64_t (*acquireStrongHandle)(void* scriptObject) = nullptr;
    void (*releaseHandle)(int64_t handle) = nullptr;
    // The target of a weak handle (null when collected).
    void* (*getHandleTarget)(int64_t handle) = nullptr;
};

// A script object that wraps an engine object keeps the native pointer in its first field, at this
// byte offset (after the two header words); the object base clears it when the native object goes.
constexpr size_t kScriptObjectNativePointerOffset = 16;

// Installed by the scripting manager when it starts; null uninstalls (it stops). Main thread.
void SetObjectScriptingHooks(const ObjectScriptingHooks* hooks);
const ObjectScriptingHooks* GetObjectScriptingHooks();

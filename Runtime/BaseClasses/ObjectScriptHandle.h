#pragma once
// The link from a native object to its script wrapper is the scripting layer's GC-handle record,
// ScriptingGCHandle (the handle number, its kind and, for a strong handle, the cached wrapper). The
// object base sits below the scripting layer, so it reaches the runtime's handle operations through
// ObjectScriptingHooks, which the scripting layer installs while a scripting manager exists; without
// them no script object exists.
//
// Threads: main thread, like the scripting layer it stands for.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <cstddef>
#include <cstdint>

// What the object base needs of the scripting layer. All functions are set together.
struct ObjectScriptingHooks
{
    // A strong GC handle on the script object (its number; -1 for none).
    int64_t (*acquireStrongHandle)(void* scriptObject) = nullptr;
    void (*releaseHandle)(int64_t handle) = nullptr;
    // The target of a handle that caches none (null when collected).
    void* (*getHandleTarget)(int64_t handle) = nullptr;
};

// A script object that wraps an engine object keeps the native pointer in its first field, at this
// byte offset (after the two header words); the object base clears it when the native object goes.
constexpr size_t kScriptObjectNativePointerOffset = 16;

// Installed by the scripting manager when it starts; null uninstalls (it stops). Main thread.
void SetObjectScriptingHooks(const ObjectScriptingHooks* hooks);
const ObjectScriptingHooks* GetObjectScriptingHooks();

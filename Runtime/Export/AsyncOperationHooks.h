#pragma once
// What the natives of scenes, resources and asynchronous operations need of the loading machinery,
// which lives in a library above the natives: starting a scene load or an unused-asset unload, and the
// operations' queries, script-object link and reference drop. An operation is an opaque pointer here.
// The engine's start-up installs them; until then the natives log and give null results. Main thread,
// except releaseReference (any thread).
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstdint>

struct AsyncOperationHooks
{
    // The operation with the caller's reference, or null (the reason already logged).
    void* (*loadSceneAsync)(const char* name, int32_t buildIndex, int32_t scriptMode, int32_t localPhysicsMode,
                            bool mustCompleteNextFrame) = nullptr;
    void* (*unloadUnusedAssets)() = nullptr;
    // Loads the first asset under the resource path that can stand for the class (its dependencies
    // first) when the operation is integrated; the operation with the caller's reference.
    void* (*loadResourceAsync)(const char* path, ScriptingClassPtr klass) = nullptr;
    bool (*isDone)(void* operation) = nullptr;
    float (*getProgress)(void* operation) = nullptr;
    // The operation keeps a strong handle to the script object until it completes or is detached.
    void (*attachScriptObject)(void* operation, ScriptingObjectPtr object) = nullptr;
    void (*detachScriptObject)(void* operation) = nullptr;
    // The last reference destroys the operation under its own label.
    void (*releaseReference)(void* operation) = nullptr;
    // The built-in resource of the native type the class stands for, as its wrapper when that is of
    // the class, else null (a failed lookup logged); an empty path stores an ArgumentException.
    ScriptingObjectPtr (*getBuiltinResource)(ScriptingClassPtr klass, const char* path,
                                             ScriptingExceptionPtr* exception) = nullptr;
};

void SetAsyncOperationHooks(const AsyncOperationHooks* hooks);
// Null until installed.
const AsyncOperationHooks* GetAsyncOperationHooks();

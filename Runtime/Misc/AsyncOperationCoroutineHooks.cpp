/*
 * Adapts AsyncOperation to a table of function pointers, so the scheduler can handle operations as
 * void pointers without knowing the class. Each hook casts the pointer back and forwards to one
 * method; installing passes the address of a single static table.
 */
#include "Runtime/Misc/AsyncOperationCoroutineHooks.h"

#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Mono/Coroutine.h"

namespace AsyncOperationCoroutineHooksCpp
{
AsyncOperation* Cast(void* operation)
{
    // Valid only for a pointer that was converted from AsyncOperation* itself, since a static_cast
    // from void* adjusts nothing.
    return static_cast<AsyncOperation*>(operation);
}

const CoroutineAsyncOperationHooks s_Hooks = [] {
    CoroutineAsyncOperationHooks hooks;
    hooks.retain = [](void* operation) { Cast(operation)->Retain(); };
    hooks.release = [](void* operation) { Cast(operation)->Release(); };
    hooks.isDone = [](void* operation) { return Cast(operation)->IsDone(); };
    hooks.hasCoroutineCallback = [](void* operation) { return Cast(operation)->HasCoroutineCallback(); };
    hooks.setCoroutineCallback = [](void* operation, void (*callback)(Object*, void*), Object* owner, void* userData,
                                    void (*cleanup)(void*)) {
        Cast(operation)->SetCoroutineCallback(callback, owner, userData, cleanup);
    };
    hooks.clearCoroutineOwner = [](void* operation) { Cast(operation)->ClearCoroutineOwner(); };
    return hooks;
}();
} // namespace AsyncOperationCoroutineHooksCpp

void InstallAsyncOperationCoroutineHooks()
{
    SetCoroutineAsyncOperationHooks(&AsyncOperationCoroutineHooksCpp::s_Hooks);
}

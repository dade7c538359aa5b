#pragma once
// AsyncOperation: the reference-counted handle of one piece of loading or unloading work that
// finishes some frames after it started (scene and asset loads, bundle loads, unloading unused
// assets, web requests). Its creator, the preload manager's queue and the script-side object bound
// to it each hold one reference; the last release destroys it under the label it was made with.
// Threads: Retain and Release from any thread; everything else on the main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include <atomic>
#include <cstdint>

class Object;

class AsyncOperation
{
public:
    // (the coroutine's behaviour, user data): resumes the waiting coroutine.
    using CoroutineCallback = void (*)(Object* owner, void* userData);
    // (user data): gives the waiting coroutine's reference back.
    using CleanupCallback = void (*)(void* userData);

    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The release that reaches zero destroys the operation and frees it with its label.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }

    // --- the virtual operations every operation answers ---
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int32_t GetPriority() = 0;
    virtual void SetPriority(int32_t priority) = 0;
    virtual bool GetAllowSceneActivation() = 0;
    virtual void SetAllowSceneActivation(bool allow) = 0;
    // A script coroutine may wait on it (the coroutine machinery sets the four coroutine fields); at
    // completion the preload manager calls InvokeCoroutine once, on the main thread, which resumes the
    // waiting coroutine and raises the script object's completion event.
    //
    // The completion step: resumes a waiting coroutine (when its behaviour still exists), runs its
    // clean-up, then raises the script object's completion event and lets the script object go.
    virtual void InvokeCoroutine();

    // Overwrites the four coroutine fields and nothing else (owner: the behaviour's instance ID, 0
    // for null). Four nulls clear them.
    void SetCoroutineCallback(CoroutineCallback callback, Object* owner, void* userData, CleanupCallback cleanup);
    // A script stopped the waiting coroutine: the callback is skipped at completion, the clean-up
    // still runs.
    void ClearCoroutineOwner() { m_CoroutineOwner = 0; }
    bool HasCoroutineCallback() const { return m_CoroutineCallback != nullptr; }
    // Operations still queued when the preload manager stops: the waiting coroutine is not resumed,
    // only cleaned up.
    void CancelCoroutineAtShutdown();

    // Takes a strong handle on the script-side object bound to this operation.
    void SetScriptObject(ScriptingObjectPtr object);
    // Binds a script object through a weak handle (it does not keep the object alive).
    void SetWeakScriptObject(ScriptingObjectPtr object);
    // Frees the handle when one is held (the script object's finaliser calls this, then Release).
    void ReleaseScriptObject();
    bool HasScriptObject() const { return m_ScriptObject.HasTarget(); }

    MemLabelId GetMemoryLabel() const { return m_Label; }

protected:
    explicit AsyncOperation(MemLabelId label);
    // Releases the script object's handle when one is held.
    virtual ~AsyncOperation();

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1}; // the creator's reference
    CoroutineCallback m_CoroutineCallback = nullptr;
    CleanupCallback m_CleanupCallback = nullptr;
    void* m_UserData = nullptr;
    int32_t m_CoroutineOwner = 0;
    ScriptingGCHandle m_ScriptObject;
};

#pragma once
// Coroutine: the engine's record of one running script coroutine (an enumerator a behaviour runs step by step). Each
// step calls MoveNext through the script-side SetupCoroutine, reads what was yielded and schedules the next step:
// through the delayed-call manager (next frame, after a delay, the fixed step, the end of the frame), through the
// completion of another coroutine or of an asynchronous operation. The record is counted: the creator during its first
// step, each pending delayed call, a waiting coroutine, an asynchronous operation and a step in progress each hold it.
// Deactivating or destroying the behaviour stops its coroutines; disabling it does not.
//
// Threads: main thread.
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"
#include "Runtime/Utilities/LinkedList.h"

#include <cstdint>

class MonoBehaviour;
class Object;

class Coroutine
{
public:
    // --- starting ---
    // Calls the method of that name (one argument or none) on an active behaviour and runs a returned
    // enumerator as a coroutine; the script Coroutine object, or null (errors logged).
    static ScriptingObjectPtr StartCoroutineByName(MonoBehaviour& behaviour, const char* name,
                                                   ScriptingObjectPtr argument);
    static ScriptingObjectPtr StartCoroutineFromEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
    // When the method returns exactly IEnumerator, runs the result as a coroutine; its record or null.
    static Coroutine* StartIfCoroutine(MonoBehaviour& behaviour, ScriptingMethodPtr method, ScriptingObjectPtr result);
    // Makes the record, appends it to the behaviour's list and runs its first step. False on failure;
    // *record is null when it finished (or failed) within the first step.
    static bool CreateCoroutine(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator, ScriptingMethodPtr method,
                                Coroutine** record);

    // --- stopping ---
    static void StopCoroutineByName(MonoBehaviour& behaviour, const char* name);
    static void StopCoroutineByEnumerator(MonoBehaviour& behaviour, ScriptingObjectPtr enumerator);
    static void StopCoroutineRecord(MonoBehaviour& behaviour, Coroutine* record);
    static void StopAllCoroutines(MonoBehaviour& behaviour);

    // --- the scheduler's callbacks ---
    // The delayed-call callback: 1 when the record still exists (its clean-up then runs), 0 when freed.
    static int32_t ContinueCoroutine(Object* object, void* record);
    static void ReleaseRecord(void* record);
    // The native part of the script Coroutine object's finaliser.
    static void ReleaseScriptCoroutine(Coroutine* record);

    // The record behind a script Coroutine object (its first field); null for null.
    static Coroutine* FromScriptObject(ScriptingObjectPtr object);

    MonoBehaviour* GetBehaviour() const { return m_Behaviour; }
    int32_t GetRefCount() const { return m_RefCount; }
    bool IsFinished() const { return m_IsFinished; }
    ScriptingMethodPtr GetMethod() const { return m_Method; }
    ScriptingObjectPtr GetEnumerator() const { return m_Enumerator.Resolve(); }
    // The number of records alive (tests: every record is freed).
    static int32_t GetLiveRecordCount();

    // Made only by CreateCoroutine; freed by the releases.
    Coroutine();
    ~Coroutine();

private:

    enum class StepResult
    {
        Freed,
        Exists,
    };
    StepResult Step();
    void ProcessCurrent();
    void Schedule(int32_t mode, float delay);
    void Retain() { ++m_RefCount; }
    void ReleaseOne() { ReleaseRecord(this); }
    // Unlinks, clears the behaviour and cancels what would resume it.
    void Stop();
    // Cancels the owner's pending delayed calls of this record (their clean-ups run).
    static void CancelDelayedCalls(int32_t ownerID, Coroutine* record);
    // Wraps the record in a new script Coroutine object; null for null.
    static ScriptingObjectPtr Wrap(Coroutine* record);

    ListNode<Coroutine> m_ListNode{this};
    ScriptingGCHandle m_Enumerator;
    ScriptingGCHandle m_ScriptObject;
    ScriptingMethodPtr m_Method = nullptr;
    ScriptingMethodPtr m_MoveNext = nullptr;
    ScriptingMethodPtr m_Current = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
    int32_t m_RefCount = 0;
    bool m_IsFinished = false;
    bool m_IsNested = false;
    bool m_StepThrew = false; // the last step's MoveNext threw
    Coroutine* m_ContinueWhenFinished = nullptr;
    Coroutine* m_WaitingFor = nullptr;
    void* m_AsyncOperation = nullptr; // counted through the asynchronous-operation hooks
};

// What coroutines need of asynchronous operations, which live in the player library above this one;
// installed by it at start-up. Without them a yielded operation resumes the coroutine next frame.
struct CoroutineAsyncOperationHooks
{
    void (*retain)(void* operation) = nullptr;
    void (*release)(void* operation) = nullptr;
    bool (*isDone)(void* operation) = nullptr;
    bool (*hasCoroutineCallback)(void* operation) = nullptr;
    // (operation, callback, owner, user data, clean-up); four nulls clear.
    void (*setCoroutineCallback)(void* operation, void (*callback)(Object* owner, void* userData), Object* owner,
                                 void* userData, void (*cleanup)(void* userData)) = nullptr;
    void (*clearCoroutineOwner)(void* operation) = nullptr;
};
void SetCoroutineAsyncOperationHooks(const CoroutineAsyncOperationHooks* hooks);

#pragma once
// One running routine owned by an engine object and driven by a host behaviour's engine coroutines: a
// status (1 running, 2 completed, 3 failed), the exception that failed it and a completion notification.
// Nested routines run inline, flattened by the handle itself (no iterator of its own; the stack of
// suspended routines comes from the flattening's pool); a yielded awaitable resumes the routine when it is done
// (one already completed is stepped past at once, a failed one keeps it suspended); values the engine
// waits on (null, yield instructions, its download object) go to one engine coroutine at a time. Routine
// code never throws past a handle: the exception is logged with the owner as context and the handle
// fails. Main thread, except subscribing to StatusChanged.
#include "Libraries/StandardScripts/Routines/IAwaitable.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/GenericStack.h"

#include <cstdint>

namespace Ostrevan
{
class RoutineHandle : public System::Object, public IAwaitable
{
    SCRIPT_CLASS(RoutineHandle, System::Object)

public:
    // Raises ArgumentNullException for a null owner, ArgumentException for a destroyed one. The host
    // (the owner when null) runs the engine coroutines.
    void Ctor(Ref<QuarnEngine::Object> owner, Ref<System::Collections::IEnumerator> enumerator,
              Ref<QuarnEngine::MonoBehaviour> host);

    // Starts the routine (an enumerable, texts and arrays too, or an enumerator) and runs its first step
    // now; the handle is stored in `handle` before that step runs. A null routine raises
    // NullReferenceException before any handle exists.
    static void Start(Ref<QuarnEngine::Object> owner, Ref<System::Object> routine, ScriptRuntime::Out<Ref<RoutineHandle>> handle,
                      Ref<QuarnEngine::MonoBehaviour> host);
    static Ref<RoutineHandle> Start(Ref<QuarnEngine::Object> owner, Ref<System::Object> routine,
                                    Ref<QuarnEngine::MonoBehaviour> host);

    // Ends a running routine as completed / failed (logged whatever the status); later calls change
    // nothing.
    void Finish();
    void Fail(Ref<System::Exception> exception);
    // Whether the routine may take another step: not done, host alive and enabled, its object active.
    bool IsActive();
    // Parameterless forms for callbacks: continue without stepping; finish.
    void Resume() { Run(false); }
    void Stop() { Finish(); }

    int32_t get_Status() override { return m_Status; }
    Ref<System::Exception> get_Exception() { return m_Exception; }
    Ref<QuarnEngine::Object> get_Owner() { return m_Owner; }
    SCRIPT_EVENT_OVERRIDE_ON(StatusChanged, StatusChanged, StatusCallback)

    // True for null, engine yield instructions and the engine's download object ("WWW").
    static bool IsEngineYieldable(Ref<System::Object> value);
    // True for an IAwaitable whose status is 2.
    static bool IsCompletedAwaitable(Ref<System::Object> value);

    // The engine coroutine that waits for one engine-yieldable value at a time, then steps the routine.
    class EngineDriver : public System::Object, public System::Collections::IEnumerator
    {
        SCRIPT_CLASS(EngineDriver, System::Object)

    public:
        bool MoveNext() override;
        Ref<System::Object> GetCurrent() override { return m_Current; }
        void Reset() override; // raises NotSupportedException
        void Dispose() {}

        int32_t m_State = 0; // 0 fresh, 1 resumed after a yield, -1 running or ended
        Ref<System::Object> m_Current;
        Ref<RoutineHandle> m_Handle;
    };

    Ref<StatusCallback> StatusChanged;

private:
    void Advance(bool step);
    void Run(bool step);
    void OnAwaitedStatusChanged(IAwaitable* awaited);
    void FailOnValue(Ref<System::Object> value);
    void EndWith(int32_t status);
    Ref<System::Action<>> HostCallback();
    Ref<StatusCallback> AwaitedCallback();
    bool StepRoutine();

    Ref<QuarnEngine::MonoBehaviour> m_Host;
    Ref<QuarnEngine::GameObject> m_HostObject;
    // The flattening of the routine (Routine.StepFlattened); m_Current is the value it yielded last.
    int32_t m_FlattenState = 0;
    Ref<System::Object> m_Current;
    Ref<System::Collections::IEnumerator> m_InProgress;
    Ref<System::Collections::Generic::Stack<System::Collections::IEnumerator>> m_Suspended;
    int32_t m_Status = 0;
    Ref<System::Exception> m_Exception;
    Ref<QuarnEngine::Object> m_Owner;
    // Resumes this handle: made when the routine first waits on an awaitable, dropped when it ends.
    Ref<StatusCallback> m_AwaitedCallback;
};
} // namespace Ostrevan

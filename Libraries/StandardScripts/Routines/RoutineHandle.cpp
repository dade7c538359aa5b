/*
 * Runs one routine on behalf of an owner and reports its end as an awaitable. Advance steps the
 * flattened routine past completed awaitables and leaves the value to wait on in m_Current. Run
 * then chooses the wait: an EngineDriver coroutine on the host for engine values, or a status
 * callback that re-enters Run for awaitables. The status leaves running only once, through
 * EndWith, which leaves the host's signal and notifies the listeners.
 */
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"

#include "Libraries/StandardScripts/Formats/StringQuote.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"
#include "Libraries/StandardScripts/Routines/IRoutineHost.h"
#include "Libraries/StandardScripts/Routines/Routine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/YieldInstruction.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"

#include <cstring>

namespace Ostrevan
{
using System::Collections::IEnumerator;

void RoutineHandle::Ctor(Ref<QuarnEngine::Object> owner, Ref<IEnumerator> enumerator,
                         Ref<QuarnEngine::MonoBehaviour> host)
{
    if (owner.IsNull())
        ScriptRuntime::ThrowArgumentNull("owner");
    // Differs from the test above: the reference is present, but the engine object behind it has
    // been destroyed.
    if (!owner)
        ScriptRuntime::ThrowArgument("A routine's owner must not be a destroyed object.", "owner");
    Object::Ctor();
    m_Status = kStatusRunning;
    m_Owner = owner;
    m_InProgress = enumerator;
    // Without a host, an owner that is a MonoBehaviour serves as one. With neither, IsActive is
    // false and the first Run completes the handle without stepping the routine.
    m_Host = host.IsNull() ? ScriptRuntime::As<QuarnEngine::MonoBehaviour>(owner) : host;
    if (Ref<IRoutineHost> routineHost = ScriptRuntime::As<IRoutineHost>(m_Host); !routineHost.IsNull())
        routineHost->add_RoutineSignal(HostCallback());
    if (m_Host)
        m_HostObject = m_Host->get_gameObject();
}

void RoutineHandle::Start(Ref<QuarnEngine::Object> owner, Ref<System::Object> routine,
                          ScriptRuntime::Out<Ref<RoutineHandle>> handle, Ref<QuarnEngine::MonoBehaviour> host)
{
    if (routine.IsNull())
        ScriptRuntime::ThrowNullReference("A routine to start must not be null.");
    Ref<IEnumerator> enumerator = ScriptRuntime::As<IEnumerator>(routine);
    if (enumerator.IsNull())
        enumerator = ScriptRuntime::GetEnumerator(routine.Get());
    Ref<RoutineHandle> made = ScriptRuntime::New<RoutineHandle>(owner, enumerator, host);
    handle = made; // before the first step, which may already read the caller's variable
    // The first step runs inside this call, so a routine that never has to wait has already ended
    // when Start returns.
    made->Run(true);
}

Ref<RoutineHandle> RoutineHandle::Start(Ref<QuarnEngine::Object> owner, Ref<System::Object> routine,
                                        Ref<QuarnEngine::MonoBehaviour> host)
{
    Ref<RoutineHandle> handle;
    Start(owner, routine, ScriptRuntime::Out(handle), host);
    return handle;
}

// Made anew at each call; EndWith can still unsubscribe it, because callbacks with the same target
// and method are equal.
Ref<System::Action<>> RoutineHandle::HostCallback()
{
    return System::Action<>::Bind<&RoutineHandle::Resume>(this);
}

Ref<StatusCallback> RoutineHandle::AwaitedCallback()
{
    if (m_AwaitedCallback.IsNull())
        m_AwaitedCallback = StatusCallback::Bind<&RoutineHandle::OnAwaitedStatusChanged>(this);
    return m_AwaitedCallback;
}

bool RoutineHandle::StepRoutine()
{
    return Routine::StepFlattened({m_FlattenState, m_Current, m_InProgress, m_Suspended});
}

bool RoutineHandle::IsActive()
{
    // The host test comes first: m_HostObject is filled in only when a live host existed at
    // construction.
    if (IsDone(this) || !m_Host || !m_Host->get_enabled())
        return false;
    return m_HostObject->get_activeInHierarchy();
}

// With step false the value already in m_Current is examined before the routine moves; with step
// true the routine moves first.
void RoutineHandle::Advance(bool step)
{
    try
    {
        for (;;)
        {
            if (step)
            {
                if (!IsActive() || !StepRoutine())
                {
                    Finish();
                    return;
                }
            }
            // Completed awaitables are passed within this loop, so a long row of them neither
            // waits nor deepens the call stack.
            if (!IsCompletedAwaitable(m_Current))
                return;
            step = true; // a completed awaitable needs no waiting
        }
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // A script exception raised by the routine becomes a failed handle here instead of
        // reaching the caller of Start or the engine.
        Fail(exception.GetRef());
    }
}

void RoutineHandle::Run(bool step)
{
    Advance(step);
    // Also true when the step itself disabled or destroyed the host; the routine then ends as
    // completed, not failed. If Advance has already ended the handle, Finish does nothing.
    if (!IsActive())
    {
        Finish();
        return;
    }
    Ref<System::Object> value = m_Current;
    if (IsEngineYieldable(value))
    {
        Ref<EngineDriver> driver = ScriptRuntime::New<EngineDriver>();
        driver->m_Handle = this;
        m_Host->StartCoroutine(Ref<IEnumerator>(driver));
    }
    else if (Ref<IAwaitable> awaited = ScriptRuntime::As<IAwaitable>(value); !awaited.IsNull())
        awaited->add_StatusChanged(AwaitedCallback());
    else
        FailOnValue(value);
}

void RoutineHandle::FailOnValue(Ref<System::Object> value)
{
    Ref<System::String> message = System::String::Concat(
        System::String::Concat(System::String::FromUtf8("A routine yielded ").Get(), StringQuote::OfObject(value).Get())
            .Get(),
        System::String::FromUtf8(", which is neither a routine, an awaitable nor a value the engine waits on.").Get());
    // The exception is made but not thrown: Fail logs and stores it and ends the handle.
    Fail(ScriptRuntime::New<System::InvalidOperationException>(message));
}

void RoutineHandle::OnAwaitedStatusChanged(IAwaitable* awaited)
{
    if (IsActive())
    {
        if (!IsDone(awaited))
            return;
        // Removed before Run, because Run can end the handle, and EndWith then clears
        // m_AwaitedCallback.
        awaited->remove_StatusChanged(m_AwaitedCallback);
        // No step is asked for, since m_Current is still the awaited value; Advance moves on when
        // it finds status 2 there.
        Run(false);
        return;
    }
    // An inactive handle ends at the next notification, whatever status the awaited object
    // reports.
    awaited->remove_StatusChanged(AwaitedCallback()); // made again (equal) when the handle ended already
    Finish();
    // AwaitedCallback may just have stored a new callback on an ended handle. Finish does nothing
    // in that case, so the field is cleared here to avoid the cycle.
    m_AwaitedCallback = Ref<StatusCallback>();
}

void RoutineHandle::Finish()
{
    if (m_Status != kStatusRunning)
        return;
    EndWith(kStatusCompleted);
}

void RoutineHandle::Fail(Ref<System::Exception> exception)
{
    // Logged before the status test: a listener that raises while Advance finishes the handle also
    // ends up here, with the status already 2. Its exception is logged and the outcome stays.
    QuarnEngine::Debug::LogException(exception, m_Owner);
    if (m_Status != kStatusRunning)
        return;
    // Stored before EndWith, so it is in place when the listeners run.
    m_Exception = exception;
    EndWith(kStatusFailed);
}

void RoutineHandle::EndWith(int32_t status)
{
    // Changed before any callback runs, so a Finish or Fail called from a listener returns at
    // once.
    m_Status = status;
    // The callback refers to this handle: kept, it would make a cycle only a collection frees.
    m_AwaitedCallback = Ref<StatusCallback>();
    if (Ref<IRoutineHost> routineHost = ScriptRuntime::As<IRoutineHost>(m_Host); !routineHost.IsNull())
        routineHost->remove_RoutineSignal(HostCallback());
    // Taking the list empties the field first, so these listeners are not kept or called again by
    // this handle.
    Ref<StatusCallback> listeners = AtomicCallbackList::Take(StatusChanged);
    if (!listeners.IsNull())
        listeners->Invoke(this);
}

bool RoutineHandle::IsEngineYieldable(Ref<System::Object> value)
{
    // Null counts as a value for the engine, so a routine that yields null waits through a driver.
    if (value.IsNull() || ScriptRuntime::Is<QuarnEngine::YieldInstruction>(value.Get()))
        return true;
    // The engine's download object has no class here; it is known by its name.
    for (ScriptRuntime::Class* cls = value->GetClass(); cls != nullptr; cls = cls->GetParent())
        if (std::strcmp(cls->GetName(), "WWW") == 0 && std::strcmp(cls->GetNamespace(), "QuarnEngine") == 0)
            return true;
    return false;
}

bool RoutineHandle::IsCompletedAwaitable(Ref<System::Object> value)
{
    Ref<IAwaitable> awaitable = ScriptRuntime::As<IAwaitable>(value);
    return !awaitable.IsNull() && awaitable->get_Status() == kStatusCompleted;
}

bool RoutineHandle::EngineDriver::MoveNext()
{
    if (m_State != 0 && m_State != 1)
        return false;
    // State 0 is the first call: the routine still waits on the value Run found in m_Current, so
    // it is yielded without a step. In state 1 the engine has resumed the driver, so the routine
    // moves on.
    bool resumed = m_State == 1;
    m_State = -1;
    RoutineHandle* handle = m_Handle.Get();
    handle->Advance(resumed);
    if (!handle->IsActive())
    {
        handle->Finish();
        return false;
    }
    Ref<System::Object> value = handle->m_Current;
    if (IsEngineYieldable(value))
    {
        // Consecutive engine waits stay in this one coroutine.
        m_Current = value;
        m_State = 1;
        return true;
    }
    // The wait passes to the awaitable's callback and this driver ends; a later engine value gets
    // a new driver from Run.
    if (ScriptRuntime::Is<IAwaitable>(value.Get()))
        handle->Run(false);
    else
        handle->FailOnValue(value);
    return false;
}

void RoutineHandle::EngineDriver::Reset()
{
    ScriptRuntime::ThrowNotSupported("An engine driver of a routine cannot be reset.");
}
} // namespace Ostrevan

/*
 * Runs the task as two nested routines: a driver, started on the host, starts the body on this
 * behaviour, polls it and turns its end into the task's status. Requests made too early are parked
 * in the pending fields and replayed through Run.
 */
#include "Libraries/StandardScripts/Tasks/TaskBehaviour.h"

#include "Libraries/StandardScripts/Routines/Routine.h"
#include "Libraries/StandardScripts/Routines/RoutineHandle.h"
#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using System::Collections::IEnumerable;
using System::Collections::IEnumerator;

void TaskBehaviour::Ctor()
{
    ExtendedBehaviour::Ctor();
}

Ref<IEnumerator> TaskBehaviour::RunRoutine(int32_t argument)
{
    return Routine::get_CompletedEnumerator();
}

void TaskBehaviour::SetStatus(int32_t value)
{
    if (Status == value)
        return;
    // Stored before anyone is told, so listeners that read Status see the new value.
    Status = value;
    NotifyChanged();
    if (Ref<TaskStatusCallback> callbacks = StatusChanged.LoadAtomic(); !callbacks.IsNull())
        callbacks->Invoke(value);
}

void TaskBehaviour::Run(int32_t argument, Ref<ExtendedBehaviour> host)
{
    // Read before the reset: Run(1) then Run(2) while waiting subscribes once and later starts
    // with 2.
    bool waitingAlready = m_HasPendingStart;
    m_HasPendingStart = false;
    m_PendingHost = Ref<ExtendedBehaviour>();
    if (IAwaitable::IsCompleted(this))
    {
        if (Status == kTaskRunning)
        {
            QuarnEngine::Debug::Log(Ref<System::Object>(System::String::New(u"The task is running already; it is not started again.")),
                                    Ref<QuarnEngine::Object>(this));
            return;
        }
        SetStatus(kTaskRunning);
        Ref<ExtendedBehaviour> runner = host ? host : Ref<ExtendedBehaviour>(this);
        runner->StartRoutine(Drive(argument), ScriptRuntime::Out(m_Driver));
        return;
    }
    if (status == kStatusFailed)
        return; // the initialisation can never complete: the task stays idle
    m_HasPendingStart = true;
    m_PendingArgument = argument;
    m_PendingHost = host;
    if (!waitingAlready)
        IAwaitable::OnCompleted(Ref<IAwaitable>(this), StatusCallback::Bind<&TaskBehaviour::RunPendingStart>(this));
}

void TaskBehaviour::RunPendingStart(IAwaitable* self)
{
    if (!m_HasPendingStart)
        return;
    // Run clears m_PendingHost, but its by-value parameter still holds the host.
    Run(m_PendingArgument, m_PendingHost);
}

Ref<IEnumerable> TaskBehaviour::Drive(int32_t argument)
{
    m_Body = StartRoutine(RunRoutine(argument));
    // A body that has already ended skips the loop, so the task finishes without a yield.
    while (m_Body->get_Status() == kStatusRunning)
        co_yield nullptr;
    SetStatus(m_Body->get_Status() == kStatusFailed ? kTaskFailed : kTaskCompleted);
    m_Body = Ref<RoutineHandle>();
    m_Driver = Ref<RoutineHandle>();
}

void TaskBehaviour::End(int32_t endStatus)
{
    if (!m_Driver.IsNull())
    {
        if (!m_Body.IsNull())
        {
            m_Body->Finish();
            m_Body = Ref<RoutineHandle>();
        }
        // The driver must go too: its next step would read the m_Body just cleared.
        m_Driver->Finish();
        m_Driver = Ref<RoutineHandle>();
    }
    SetStatus(endStatus);
}

} // namespace Ostrevan

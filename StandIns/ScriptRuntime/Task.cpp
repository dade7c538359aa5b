#include "StandIns/ScriptRuntime/Task.h"

#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/CorlibClasses.h"
#include "StandIns/ScriptRuntime/Image.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "StandIns/ScriptRuntime/String.h"
#include "StandIns/ScriptRuntime/SynchronizationContext.h"

#include <exception>

namespace System::Threading::Tasks
{
using ScriptRuntime::Ref;

namespace TaskCpp
{
Ref<SendOrPostCallback> ResumeCallback()
{
    static const Ref<SendOrPostCallback> s_Resume = SendOrPostCallback::Static<&Task<>::ResumeAwaiting>();
    return s_Resume;
}

Ref<SynchronizationContext> CurrentContextOrRaise()
{
    Ref<SynchronizationContext> context = SynchronizationContext::get_Current();
    if (context.IsNull())
        ScriptRuntime::ThrowNotSupported("await: this thread has no SynchronizationContext to continue on, and this "
                                         "runtime has no thread pool.");
    return context;
}

// The managed form of what left a task's body: a script exception as it is, anything else (a C++
// exception from below script code) as an exception with its text.
Ref<Exception> ManagedFault(const std::exception_ptr& fault)
{
    try
    {
        std::rethrow_exception(fault);
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        return e.GetRef();
    }
    catch (const std::exception& e)
    {
        return Ref<Exception>(ScriptRuntime::CreateException(Exception::StaticClass(), e.what()));
    }
    catch (...)
    {
        return Ref<Exception>(ScriptRuntime::CreateException(Exception::StaticClass(), "unknown exception"));
    }
}
} // namespace TaskCpp

Ref<Task<>> Task<>::get_CompletedTask()
{
    static const Ref<Task<>> s_Completed = [] {
        Ref<Task<>> task = ScriptRuntime::New<Task<>>();
        task->m_Status = TaskStatus::RanToCompletion;
        return task;
    }();
    return s_Completed;
}

void Task<>::PostResume(Ref<Task<>> awaiting)
{
    TaskCpp::CurrentContextOrRaise()->Post(TaskCpp::ResumeCallback(), awaiting);
}

void Task<>::AddContinuation(Ref<Task<>> awaiting)
{
    Ref<SynchronizationContext> context = TaskCpp::CurrentContextOrRaise();
    if (m_Continuations.IsNull())
        m_Continuations = ScriptRuntime::New<Collections::Generic::List<Object>>();
    m_Continuations->Add(context);
    m_Continuations->Add(awaiting);
}

void Task<>::Complete(Ref<Exception> fault)
{
    m_Exception = static_cast<Ref<Exception>&&>(fault);
    m_Status = m_Exception.IsNull() ? TaskStatus::RanToCompletion : TaskStatus::Faulted;
    Ref<Collections::Generic::List<Object>> continuations = static_cast<decltype(m_Continuations)&&>(m_Continuations);
    m_Continuations = nullptr;
    if (continuations.IsNull())
        return;
    for (int32_t i = 0; i + 1 < continuations->Count(); i += 2)
    {
        try
        {
            Ref<SynchronizationContext> context = ScriptRuntime::Cast<SynchronizationContext>((*continuations)[i]);
            context->Post(TaskCpp::ResumeCallback(), (*continuations)[i + 1]);
        }
        catch (const ScriptRuntime::ManagedException& e)
        {
            // The context refused (the base context has no thread to post to): that awaiter never continues.
            ScriptRuntime::HandleUnhandledException(e.Get());
        }
    }
}

void Task<>::RaiseFault() const
{
    if (!m_Exception.IsNull())
        ScriptRuntime::Raise(m_Exception);
}

void Task<>::ResumeAwaiting(Ref<Object> state)
{
    Ref<Task<>> task = ScriptRuntime::Cast<Task<>>(state);
    if (task.IsNull() || !task->m_Frame)
        return;
    task->m_Frame.resume();
}
} // namespace System::Threading::Tasks

namespace ScriptRuntime::Detail
{
using System::Threading::Tasks::Task;

void TaskPromiseBase::Attach(Ref<Task<>> task, std::coroutine_handle<> frame)
{
    task->m_Frame = frame;
    m_Task = static_cast<Ref<Task<>>&&>(task);
}

void TaskPromiseBase::FinalAwaiter::Finish(TaskPromiseBase& promise, std::coroutine_handle<> frame) noexcept
{
    Ref<Task<>> task = static_cast<Ref<Task<>>&&>(promise.m_Task);
    const std::exception_ptr fault = promise.m_Fault;
    task->m_Frame = nullptr;
    frame.destroy();
    try
    {
        task->Complete(fault ? System::Threading::Tasks::TaskCpp::ManagedFault(fault) : Ref<System::Exception>());
    }
    catch (const ManagedException& e)
    {
        HandleUnhandledException(e.Get());
    }
}

Ref<Task<>> TaskPromise<void>::get_return_object()
{
    Ref<Task<>> task = New<Task<>>();
    Attach(task, std::coroutine_handle<TaskPromise>::from_promise(*this));
    return m_Task;
}

Class* GetGenericTaskClass(Class* resultClass, int32_t instanceSize, int32_t resultOffset, bool resultIsReference,
                           ObjectFactory factory)
{
    if (resultClass == nullptr)
        return nullptr;
    Class* cls = CreateRuntimeClass(GetCorlib(), "System.Threading.Tasks", "Task`1", ClassKind::Reference,
                                    Task<>::StaticClass());
    cls->AddGenericArgument(resultClass);
    cls->SetInstanceSize(instanceSize);
    if (resultIsReference)
        cls->AddTracedOffset(static_cast<uint32_t>(resultOffset));
    cls->SetAttributeFlags(kTypePublic);
    cls->SetFactory(factory);
    return cls;
}
} // namespace ScriptRuntime::Detail

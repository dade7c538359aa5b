#pragma once
// System.Threading.Tasks.Task and Task<T> (written Task<> and Task<T> here; Task<Foo> holds a
// Ref<Foo>, as List<Foo> does) as C++20 coroutines, the form of script code's async methods (an
// example and how a body runs are at Task<void>). The rest of a body continues through the awaiting
// thread's current SynchronizationContext; on the main thread that is the engine's
// QuarnSynchronizationContext, which the player loop drains once a frame.
#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <coroutine>
#include <cstdint>
#include <exception>
#include <type_traits>

namespace ScriptRuntime::Detail
{
// The class record of Task<T> for the result's class: derived from Task, the result field traced when
// it is a reference.
Class* GetGenericTaskClass(Class* resultClass, int32_t instanceSize, int32_t resultOffset, bool resultIsReference,
                           ObjectFactory factory);
struct TaskPromiseBase;
} // namespace ScriptRuntime::Detail

namespace System::Threading::Tasks
{
enum class TaskStatus : int32_t
{
    Running = 3,
    RanToCompletion = 5,
    Faulted = 7,
};

template <class T = void> class Task;

//   ScriptRuntime::Ref<Task<int32_t>> Loader::CountAsync()
//   {
//       co_await Task<>::Yield();               // continue at the context's next turn
//       int32_t saved = co_await SaveAsync();   // the result, or its exception raised here
//       co_return saved + 1;
//   }
//
// The body runs at once, up to the first co_await of something unfinished. The rest then continues
// through the awaiting thread's current SynchronizationContext (captured at the co_await): its Post
// gets the continuation when the awaited task finishes. A thread without a context raises
// NotSupportedException at the co_await (this runtime has no thread pool), as does posting to the
// base context. A finished task hands its result or exception to every awaiter; awaiting a finished
// task continues at once. Locals of the body live in the coroutine frame (invisible to the collector),
// and a task waiting on something that never finishes is never freed.
template <> class Task<void> : public Object
{
    SCRIPT_CLASS(Task, Object)

public:
    bool get_IsCompleted() const { return m_Status != TaskStatus::Running; }
    bool get_IsFaulted() const { return m_Status == TaskStatus::Faulted; }
    TaskStatus get_Status() const { return m_Status; }
    // The exception that ended the task, null unless faulted.
    ScriptRuntime::Ref<Exception> get_Exception() { return m_Exception; }
    // A task that has already run to completion (made once).
    static ScriptRuntime::Ref<Task> get_CompletedTask();

    struct YieldAwaiter
    {
        bool await_ready() const noexcept { return false; }
        template <class P> void await_suspend(std::coroutine_handle<P> awaiting) { PostResume(awaiting.promise().m_Task); }
        void await_resume() const noexcept {}
    };
    // co_await Task<>::Yield(): continue at the current context's next turn.
    SCRIPT_HIDDEN static YieldAwaiter Yield() { return {}; }

    // Runtime internals (coroutine machinery).
    // Posts awaiting's continuation to the calling thread's context once this task finishes.
    SCRIPT_HIDDEN void AddContinuation(ScriptRuntime::Ref<Task> awaiting);
    // Records the end and posts every continuation.
    SCRIPT_HIDDEN void Complete(ScriptRuntime::Ref<Exception> fault);
    // Raises the task's exception, if it has one.
    SCRIPT_HIDDEN void RaiseFault() const;
    // Resumes the coroutine of the task given as state (what a posted continuation runs).
    SCRIPT_HIDDEN static void ResumeAwaiting(ScriptRuntime::Ref<Object> state);
    // Posts the task's coroutine to the calling thread's current context.
    SCRIPT_HIDDEN static void PostResume(ScriptRuntime::Ref<Task> awaiting);

    ScriptRuntime::Ref<Exception> m_Exception;
    // The waiting continuations: pairs of the context to post to and the task to resume.
    ScriptRuntime::Ref<Collections::Generic::List<Object>> m_Continuations;
    TaskStatus m_Status = TaskStatus::Running;
    SCRIPT_HIDDEN std::coroutine_handle<> m_Frame; // the body; null once it ends
};

template <class T> class Task final : public Task<void>
{
public:
    using ScriptSelf = Task;
    using ScriptBase = Task<void>;
    using Element = ScriptRuntime::StorageOf<T>;
    static ScriptRuntime::Class* StaticClass()
    {
        static_assert(!ScriptRuntime::IsRef<T>::value, "use Task<Foo>, not Task<Ref<Foo>>: references are implied");
        static ScriptRuntime::Class* const s_Class = ScriptRuntime::Detail::GetGenericTaskClass(
            ScriptRuntime::ClassOf<T>(), static_cast<int32_t>(sizeof(Task)),
            ScriptRuntime::Detail::MemberOffset(&Task::m_Result), ScriptRuntime::IsRef<Element>::value,
            &ScriptRuntime::Detail::ConstructAt<Task>);
        return s_Class;
    }

    // The result; an unfinished task raises InvalidOperationException (waiting would block the thread
    // that must run it), a faulted one its exception.
    Element get_Result() const
    {
        if (!get_IsCompleted())
            ScriptRuntime::ThrowInvalidOperation("The task has not finished; await it instead of reading its result.");
        RaiseFault();
        return m_Result;
    }
    static ScriptRuntime::Ref<Task> FromResult(Element value)
    {
        ScriptRuntime::Ref<Task> task = ScriptRuntime::New<Task>();
        task->m_Result = static_cast<Element&&>(value);
        task->Complete(nullptr);
        return task;
    }

    Element m_Result{};
};

// co_await on a task: its result (or its exception raised) once it has finished.
template <class T> struct TaskAwaiter
{
    ScriptRuntime::Ref<Task<T>> m_Task;

    bool await_ready() const { return m_Task->get_IsCompleted(); }
    template <class P> void await_suspend(std::coroutine_handle<P> awaiting)
    {
        m_Task->AddContinuation(awaiting.promise().m_Task);
    }
    decltype(auto) await_resume() const
    {
        if constexpr (std::is_void_v<T>)
            m_Task->RaiseFault();
        else
            return m_Task->get_Result();
    }
};

template <class T> TaskAwaiter<T> operator co_await(ScriptRuntime::Ref<Task<T>> task)
{
    if (task.IsNull())
        ScriptRuntime::ThrowNullReference();
    return TaskAwaiter<T>{static_cast<ScriptRuntime::Ref<Task<T>>&&>(task)};
}
} // namespace System::Threading::Tasks

SCRIPT_ENUM(System::Threading::Tasks::TaskStatus)

namespace ScriptRuntime::Detail
{
struct TaskPromiseBase
{
    struct FinalAwaiter
    {
        bool await_ready() const noexcept { return false; }
        template <class P> void await_suspend(std::coroutine_handle<P> frame) noexcept { Finish(frame.promise(), frame); }
        // Ends the task: the frame is destroyed, then the result or exception reaches the awaiters.
        static void Finish(TaskPromiseBase& promise, std::coroutine_handle<> frame) noexcept;
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { m_Fault = std::current_exception(); }
    // The task of this body, its frame attached.
    void Attach(Ref<System::Threading::Tasks::Task<>> task, std::coroutine_handle<> frame);

    Ref<System::Threading::Tasks::Task<>> m_Task;
    std::exception_ptr m_Fault;
};

template <class T> struct TaskPromise : TaskPromiseBase
{
    using TaskType = System::Threading::Tasks::Task<T>;
    Ref<TaskType> get_return_object()
    {
        Ref<TaskType> task = New<TaskType>();
        Attach(task, std::coroutine_handle<TaskPromise>::from_promise(*this));
        return task;
    }
    void return_value(typename TaskType::Element value)
    {
        static_cast<TaskType*>(m_Task.Get())->m_Result = static_cast<typename TaskType::Element&&>(value);
    }
};

template <> struct TaskPromise<void> : TaskPromiseBase
{
    Ref<System::Threading::Tasks::Task<>> get_return_object();
    void return_void() noexcept {}
};
} // namespace ScriptRuntime::Detail

template <class T, class... Args>
struct std::coroutine_traits<ScriptRuntime::Ref<System::Threading::Tasks::Task<T>>, Args...>
{
    using promise_type = ScriptRuntime::Detail::TaskPromise<T>;
};

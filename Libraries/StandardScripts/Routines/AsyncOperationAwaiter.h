#pragma once
// Lets an asynchronous function wait for an engine AsyncOperation: a readiness test, one continuation slot
// run when the engine reports completion, and an empty result. Subscribed to the operation's completion at
// construction (the engine calls at once when the operation is already done: nothing to run then). A C++
// coroutine can co_await it. A null operation raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/AsyncOperation.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <coroutine>

namespace Ostrevan
{
class AsyncOperationAwaiter : public System::Object
{
    SCRIPT_CLASS(AsyncOperationAwaiter, System::Object)

public:
    template <class T> using Ref = ScriptRuntime::Ref<T>;

    void Ctor(Ref<QuarnEngine::AsyncOperation> operation);
    bool get_IsCompleted();
    // Replaces any earlier continuation.
    void OnCompleted(Ref<System::Action<>> continuation);
    void GetResult() {}
    void OnOperationCompleted(Ref<QuarnEngine::AsyncOperation> operation);

    // C++ awaiting: resumes the coroutine from the completion notification.
    SCRIPT_HIDDEN bool await_ready() { return get_IsCompleted(); }
    SCRIPT_HIDDEN void await_suspend(std::coroutine_handle<> waiting);
    SCRIPT_HIDDEN void await_resume() { GetResult(); }

private:
    Ref<QuarnEngine::AsyncOperation> m_Operation;
    Ref<System::Action<>> continuation;
};

// co_await on a reference awaits the object it holds (which the awaiting frame keeps alive).
struct AsyncOperationAwaiting
{
    ScriptRuntime::Ref<AsyncOperationAwaiter> awaiter;
    bool await_ready() { return awaiter->await_ready(); }
    void await_suspend(std::coroutine_handle<> waiting) { awaiter->await_suspend(waiting); }
    void await_resume() { awaiter->await_resume(); }
};

inline AsyncOperationAwaiting operator co_await(const ScriptRuntime::Ref<AsyncOperationAwaiter>& awaiter)
{
    return AsyncOperationAwaiting{awaiter};
}
} // namespace Ostrevan

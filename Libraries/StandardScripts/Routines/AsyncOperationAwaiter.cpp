/*
 * Turns the engine's completion notification into one stored continuation. Construction subscribes
 * the handler, and awaiting, from script or from a C++ coroutine, only fills the slot that the
 * handler later runs.
 */
#include "Libraries/StandardScripts/Routines/AsyncOperationAwaiter.h"

namespace Ostrevan
{
void AsyncOperationAwaiter::Ctor(Ref<QuarnEngine::AsyncOperation> operation)
{
    if (operation.IsNull())
        ScriptRuntime::ThrowNullReference();
    m_Operation = operation;
    operation->add_completed(
        System::Action<Ref<QuarnEngine::AsyncOperation>>::Bind<&AsyncOperationAwaiter::OnOperationCompleted>(this));
}

bool AsyncOperationAwaiter::get_IsCompleted()
{
    if (m_Operation.IsNull())
        ScriptRuntime::ThrowNullReference();
    return m_Operation->get_isDone();
}

void AsyncOperationAwaiter::OnCompleted(Ref<System::Action<>> next)
{
    continuation = next;
}

void AsyncOperationAwaiter::OnOperationCompleted(Ref<QuarnEngine::AsyncOperation> operation)
{
    (void)operation;
    // Empty when the operation completes before anything awaits it; a later await then finds
    // get_IsCompleted true.
    if (continuation)
        continuation->Invoke();
}

void AsyncOperationAwaiter::await_suspend(std::coroutine_handle<> waiting)
{
    // Shares the slot with script continuations, so the coroutine resumes inside the completion
    // notification.
    OnCompleted(System::Action<>::FromLambda([waiting] { waiting.resume(); }));
}
} // namespace Ostrevan

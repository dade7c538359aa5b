/*
 * Gives script code state, progress and completion handlers for a native operation, and releases
 * that operation when the script object dies. Handlers gather in m_completeCallback until the
 * engine calls InvokeCompletionEvent, which runs them and empties the field. State and progress
 * are asked of the engine on each call and not cached here.
 */
#include "ScriptAPI/Core/AsyncOperation.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Logging/LogAssert.h"

#include <string>

namespace QuarnEngine
{
// The finaliser runs at a safe point, possibly on the finaliser thread; the native release is atomic.
// A destructor may not throw, so a failed release is logged instead of raised.
AsyncOperation::~AsyncOperation()
{
    void* operation = m_Ptr;
    // Cleared before the release is attempted, so the object no longer refers to the operation
    // even if the release fails.
    m_Ptr = nullptr;
    if (operation == nullptr)
        return;
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AsyncOperation__InternalDestroy> s_Call(
        "QuarnEngine.AsyncOperation::InternalDestroy(System.IntPtr)");
    try
    {
        s_Call.Get()(operation);
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        ScriptRuntime::Ref<System::String> text = exception.Get()->ToString();
        const std::string message = "An asynchronous operation could not be released: " + text->ToUtf8();
        ErrorString(message.c_str());
    }
}

bool AsyncOperation::get_isDone()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AsyncOperation__get_isDone> s_Call(
        "QuarnEngine.AsyncOperation::get_isDone()");
    return s_Call.Get()(this);
}

float AsyncOperation::get_progress()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_AsyncOperation__get_progress> s_Call(
        "QuarnEngine.AsyncOperation::get_progress()");
    return s_Call.Get()(this);
}

void AsyncOperation::add_completed(ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> handler)
{
    // The completion event runs once, so a handler stored after it would never be called. A
    // finished operation therefore invokes the handler directly.
    if (get_isDone())
    {
        handler->Invoke(ScriptRuntime::Ref<AsyncOperation>(this));
        return;
    }
    m_completeCallback += handler;
}

void AsyncOperation::remove_completed(ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> handler)
{
    m_completeCallback -= handler;
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_completeCallback.IsNull())
        return;
    // The local Ref keeps the handler list alive while it runs, even if a handler changes
    // m_completeCallback by removing itself.
    ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> callback = m_completeCallback;
    callback->Invoke(ScriptRuntime::Ref<AsyncOperation>(this));
    // Lets go of the handlers and whatever they hold, and makes a repeated call return at the null
    // test above.
    m_completeCallback = nullptr;
}
} // namespace QuarnEngine

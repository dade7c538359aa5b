#pragma once
// QuarnEngine.AsyncOperation: the script-side handle of loading or unloading work that completes some
// frames later. m_Ptr (offset 16) is the engine's native operation; a coroutine that yields this object
// resumes when the operation completes, and the engine raises `completed` once, by calling
// InvokeCompletionEvent. The engine makes these objects without running a script constructor.
// The finaliser gives the native operation back; it lives on while the engine still holds it.
// Main thread, except the finaliser.
#include "ScriptAPI/Core/YieldInstruction.h"

namespace QuarnEngine
{
class AsyncOperation : public YieldInstruction
{
    SCRIPT_CLASS(AsyncOperation, YieldInstruction)

public:
    ~AsyncOperation() override;

    bool get_isDone();
    float get_progress();
    // A handler added to a finished operation runs at once and is not kept; otherwise handlers run
    // once at completion, in the order added.
    SCRIPT_EVENT_ACCESSOR void add_completed(ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> handler);
    SCRIPT_EVENT_ACCESSOR void remove_completed(ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> handler);

    void* m_Ptr = nullptr;
    ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<AsyncOperation>>> m_completeCallback;

private:
    // Called by the engine by name when the operation completes.
    void InvokeCompletionEvent();
};
} // namespace QuarnEngine

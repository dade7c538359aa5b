/*
 * Carries game-service results into script methods found by name, either straight away or through
 * a first-in, first-out queue. The QueueGameCenterCallback overloads wrap their values in an entry
 * whose form says which of them the method takes. DeliverNextGameCenterCallback later turns the
 * oldest entry back into script arguments and calls through the same path as the direct calls. The
 * mutex that guards the queue stays locked while the script method runs. Without a host a delivery
 * still removes its entry and releases the handle, but no method is called.
 */
#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"

#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ThreadPrimitives/Mutex.h"

#include <deque>
#include <utility>

namespace GameCenterCallbackQueueCpp
{
enum class Form
{
    ResultAndText,
    Callback,
    Result,
    CallbackAndResult,
};

struct PendingCallback
{
    // Kept as a pointer, not a copy, so the name must outlive the entry; a string literal does.
    const char* method = nullptr;
    Form form = Form::Result;
    ScriptingGCHandle callback;
    int32_t result = 0;
    std::optional<std::string> text;
};

// Both made when the program starts, before any completion can queue.
Mutex s_Mutex;
std::deque<PendingCallback> s_Queue;
IGameCenterHost* s_Host = nullptr;

void Append(PendingCallback entry)
{
    Mutex::AutoLock lock(s_Mutex);
    s_Queue.push_back(std::move(entry));
}

void Invoke(ScriptingInvocation& invocation, const ScriptingArguments& arguments)
{
    if (invocation.GetMethod() == nullptr)
        return;
    invocation.CopyFrom(arguments);
    invocation.SetLogException(false);
    // Taking the exception here lets the function return normally, so a delivery whose script
    // method throws still goes on to release its handle.
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}
} // namespace GameCenterCallbackQueueCpp

void SetGameCenterHost(IGameCenterHost* host)
{
    GameCenterCallbackQueueCpp::s_Host = host;
}

IGameCenterHost* GetGameCenterHost()
{
    return GameCenterCallbackQueueCpp::s_Host;
}

void InvokeGameCenterPlatformMethod(const char* method, const ScriptingArguments& arguments)
{
    IGameCenterHost* host = GetGameCenterHost();
    if (host == nullptr)
        return;
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    ScriptingClassPtr platform = host->PlatformClass();
    if (platform == nullptr)
        return;
    ScriptingInvocation invocation(platform, method);
    GameCenterCallbackQueueCpp::Invoke(invocation, arguments);
}

void InvokeGameCenterObjectMethod(ScriptingObjectPtr target, const char* method, const ScriptingArguments& arguments)
{
    // Needs no host, unlike the platform form: the method is looked up on the target itself.
    if (target == nullptr)
        return;
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    ScriptingInvocation invocation(target, method);
    GameCenterCallbackQueueCpp::Invoke(invocation, arguments);
}

void QueueGameCenterCallback(const char* method, int32_t result, std::optional<std::string> text)
{
    using namespace GameCenterCallbackQueueCpp;
    // The braces fill PendingCallback by position, so the values must follow the order of its
    // fields.
    Append({method, Form::ResultAndText, ScriptingGCHandle(), result, std::move(text)});
}

void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback)
{
    using namespace GameCenterCallbackQueueCpp;
    Append({method, Form::Callback, callback, 0, std::nullopt});
}

void QueueGameCenterCallback(const char* method, int32_t result)
{
    using namespace GameCenterCallbackQueueCpp;
    Append({method, Form::Result, ScriptingGCHandle(), result, std::nullopt});
}

void QueueGameCenterCallback(const char* method, ScriptingGCHandle callback, int32_t result)
{
    using namespace GameCenterCallbackQueueCpp;
    Append({method, Form::CallbackAndResult, callback, result, std::nullopt});
}

void DeliverNextGameCenterCallback()
{
    using namespace GameCenterCallbackQueueCpp;
    Mutex::AutoLock lock(s_Mutex);
    if (s_Queue.empty())
        return;
    // Taken out before the call, so a script method that queues or clears during its own delivery
    // does not touch this entry, and its handle is released once.
    PendingCallback entry = std::move(s_Queue.front());
    s_Queue.pop_front();
    {
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        ScriptingArguments arguments;
        // Arguments go in the order callback, result, text: CallbackAndResult with result 1 calls
        // the method with (callback, 1), ResultAndText with (1, text).
        if (entry.form == Form::Callback || entry.form == Form::CallbackAndResult)
            arguments.AddObject(entry.callback.Resolve());
        if (entry.form != Form::Callback)
            arguments.AddInt(entry.result);
        if (entry.form == Form::ResultAndText)
            arguments.AddStringObject(entry.text ? ScriptingStringNew(entry.text->c_str()) : nullptr);
        InvokeGameCenterPlatformMethod(entry.method, arguments);
    }
    // Released after the call, because the strong handle keeps the callback object alive while the
    // method runs.
    entry.callback.Release();
}

size_t GetGameCenterCallbackQueueLength()
{
    using namespace GameCenterCallbackQueueCpp;
    Mutex::AutoLock lock(s_Mutex);
    return s_Queue.size();
}

void ClearGameCenterCallbackQueue()
{
    using namespace GameCenterCallbackQueueCpp;
    Mutex::AutoLock lock(s_Mutex);
    for (PendingCallback& entry : s_Queue)
        entry.callback.Release();
    s_Queue.clear();
}

ScriptingGCHandle HoldGameCenterCallback(ScriptingObjectPtr callback)
{
    // The handle needs one release in the end; queuing it hands that duty to the entry.
    ScriptingGCHandle handle;
    handle.AcquireStrong(callback);
    return handle;
}

/*
 * Bridges script-side application calls to the engine and carries engine notifications back to
 * script handlers. Outgoing wrappers keep an InternalCall in a function-local static, fetch the
 * engine function with Get(), and pass raw values or object pointers across. Incoming
 * notifications take a local Ref to a static event field, test it for null and then invoke it. The
 * legacy RegisterLogCallback pair is layered on the log event accessors and remembers one handler
 * in legacyLogCallback. The quitting event alone is guarded by a mutex, shared by its two
 * accessors and the quit notification.
 */
#include "ScriptAPI/Core/Application.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/BeforeRenderCallbackList.h"

#include <mutex>
#include <utility>

namespace QuarnEngine
{
namespace ApplicationCpp
{
// The quitting accessors may run on any thread: one lock orders each read-combine-store.
std::mutex s_QuittingLock;
} // namespace ApplicationCpp

void Application::Quit()
{
    // Same path as the overload below, so a quit without a code reports exit code 0.
    Quit(0);
}

void Application::Quit(int32_t exitCode)
{
    // Constructed on the first call and reused afterwards; C++ makes this initialisation
    // thread-safe. The text spells out the parameter list as well as the name, so it has to change
    // together with the signature type. The other wrappers follow the same pattern.
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__Quit> s_Call(
        "QuarnEngine.Application::Quit(System.Int32)");
    s_Call.Get()(exitCode);
}

RuntimePlatform Application::get_platform()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_platform> s_Call(
        "QuarnEngine.Application::get_platform()");
    // The enum has a fixed int32_t base, so the cast keeps a number that has no enumerator.
    // Callers can therefore receive a value that RuntimePlatform does not name.
    return static_cast<RuntimePlatform>(s_Call.Get()());
}

// Handheld platforms only here; the platforms whose answer depends on the device type do not exist.
bool Application::get_isMobilePlatform()
{
    // Compared as integers because 11 has no enumerator in RuntimePlatform, while 8 is
    // IPhonePlayer. A platform value of 8 or 11 gives true, and 7 gives false.
    const int32_t platform = static_cast<int32_t>(get_platform());
    return platform == 8 || platform == 11;
}

void Application::set_runInBackground(bool value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__set_runInBackground> s_Call(
        "QuarnEngine.Application::set_runInBackground(System.Boolean)");
    s_Call.Get()(value);
}

ScriptRuntime::Ref<System::String> Application::get_dataPath()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_dataPath> s_Call(
        "QuarnEngine.Application::get_dataPath()");
    // The engine function's result is put into a Ref before it leaves the wrapper, so callers hold
    // a reference and not a bare pointer. The other string getters do the same.
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

ScriptRuntime::Ref<System::String> Application::get_streamingAssetsPath()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_streamingAssetsPath> s_Call(
        "QuarnEngine.Application::get_streamingAssetsPath()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

ScriptRuntime::Ref<System::String> Application::get_quarnVersion()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_quarnVersion> s_Call(
        "QuarnEngine.Application::get_quarnVersion()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

ScriptRuntime::Ref<System::String> Application::get_version()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_version> s_Call(
        "QuarnEngine.Application::get_version()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

ScriptRuntime::Ref<System::String> Application::get_productName()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_productName> s_Call(
        "QuarnEngine.Application::get_productName()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

bool Application::get_isPlaying()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_isPlaying> s_Call(
        "QuarnEngine.Application::get_isPlaying()");
    return s_Call.Get()();
}

ScriptRuntime::Ref<System::String> Application::get_persistentDataPath()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_persistentDataPath> s_Call(
        "QuarnEngine.Application::get_persistentDataPath()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

ScriptRuntime::Ref<System::String> Application::get_identifier()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_identifier> s_Call(
        "QuarnEngine.Application::get_identifier()");
    return ScriptRuntime::Ref<System::String>(s_Call.Get()());
}

void Application::OpenURL(ScriptRuntime::Ref<System::String> url)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__OpenURL> s_Call(
        "QuarnEngine.Application::OpenURL(System.String)");
    // The by-value parameter holds its reference until the call returns, so the raw pointer passed
    // here stays backed by it.
    s_Call.Get()(url.Get());
}

int32_t Application::get_targetFrameRate()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_targetFrameRate> s_Call(
        "QuarnEngine.Application::get_targetFrameRate()");
    return s_Call.Get()();
}

void Application::set_targetFrameRate(int32_t value)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__set_targetFrameRate> s_Call(
        "QuarnEngine.Application::set_targetFrameRate(System.Int32)");
    s_Call.Get()(value);
}

SystemLanguage Application::get_systemLanguage()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_systemLanguage> s_Call(
        "QuarnEngine.Application::get_systemLanguage()");
    // A plain cast with no table and no range check, so the enumerator numbers must match the
    // engine's: 10 arrives as English and 42 as Unknown.
    return static_cast<SystemLanguage>(s_Call.Get()());
}

NetworkReachability Application::get_internetReachability()
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__get_internetReachability> s_Call(
        "QuarnEngine.Application::get_internetReachability()");
    // Relies on matching numbers too: 2 from the engine becomes LocalAreaNetwork.
    return static_cast<NetworkReachability>(s_Call.Get()());
}

// One switch serves both log events. It does not tell the engine which of them has handlers;
// CallLogCallback sorts that out for each entry.
void Application::SetLogCallbackDefined(bool defined)
{
    static ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Application__SetLogCallbackDefined> s_Call(
        "QuarnEngine.Application::SetLogCallbackDefined(System.Boolean)");
    s_Call.Get()(defined);
}

// Adding a handler turns the engine's forwarding on; removing one leaves it on.
void Application::add_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler)
{
    logMessageReceived += handler;
    // Comes after the handler is stored, so the first entry forwarded because of this call already
    // finds it. Repeated adds simply send true again.
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceived(ScriptRuntime::Ref<LogCallback> handler)
{
    // The event can become null here while entries are still being forwarded, which is why
    // CallLogCallback tests it before invoking.
    logMessageReceived -= handler;
}

void Application::add_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler)
{
    logMessageReceivedAnyThread += handler;
    SetLogCallbackDefined(true);
}

void Application::remove_logMessageReceivedAnyThread(ScriptRuntime::Ref<LogCallback> handler)
{
    logMessageReceivedAnyThread -= handler;
}

void Application::RegisterLogCallback(ScriptRuntime::Ref<LogCallback> handler)
{
    // A threaded flag of false puts the handler on logMessageReceived, so it hears main-thread
    // entries only.
    RegisterLogCallback(std::move(handler), false);
}

// The previous handler leaves both log events, whichever it joined; the new one joins the event its
// flag names.
void Application::RegisterLogCallback(ScriptRuntime::Ref<LogCallback> handler, bool threaded)
{
    if (!legacyLogCallback.IsNull())
    {
        // The flag of the earlier registration is not stored, so both events are tried; removing a
        // delegate that is not in the list changes nothing. After registering A with false and
        // then B with true, A is gone from both events and B is on the any-thread one.
        remove_logMessageReceived(legacyLogCallback);
        remove_logMessageReceivedAnyThread(legacyLogCallback);
    }
    // Stored even when null, so that a later call does not try to remove a handler that has
    // already been taken off.
    legacyLogCallback = handler;
    if (handler.IsNull())
        return;
    if (threaded)
        add_logMessageReceivedAnyThread(handler);
    else
        add_logMessageReceived(handler);
}

void Application::add_quitting(ScriptRuntime::Ref<System::Action<>> handler)
{
    // Combining reads the old list and stores a new one. Without the lock, two threads adding at
    // once could both start from the same list and one handler would be lost.
    std::lock_guard<std::mutex> lock(ApplicationCpp::s_QuittingLock);
    quitting += handler;
}

void Application::remove_quitting(ScriptRuntime::Ref<System::Action<>> handler)
{
    std::lock_guard<std::mutex> lock(ApplicationCpp::s_QuittingLock);
    quitting -= handler;
}

void Application::CallLogCallback(ScriptRuntime::Ref<System::String> logString,
                                  ScriptRuntime::Ref<System::String> stackTrace, LogType type,
                                  bool invokedOnMainThread)
{
    // A main-thread entry goes to logMessageReceived first and then to the any-thread event, so a
    // handler on both hears it twice. An entry from another thread skips the first block.
    if (invokedOnMainThread)
    {
        // The local Ref keeps this handler list alive and unchanged while it runs, even if a
        // handler adds or removes itself. The other notifications below use the same form.
        if (ScriptRuntime::Ref<LogCallback> handlers = logMessageReceived)
            handlers->Invoke(logString, stackTrace, type);
    }
    if (ScriptRuntime::Ref<LogCallback> handlers = logMessageReceivedAnyThread)
        handlers->Invoke(logString, stackTrace, type);
}

void Application::CallLowMemory()
{
    if (ScriptRuntime::Ref<LowMemoryCallback> handlers = lowMemory)
        handlers->Invoke();
}

void Application::InvokeFocusChanged(bool focus)
{
    if (ScriptRuntime::Ref<System::Action<bool>> handlers = focusChanged)
        handlers->Invoke(focus);
}

void Application::InvokeDeepLinkActivated(ScriptRuntime::Ref<System::String> url)
{
    // Moving is fine because url is not used again after this call.
    if (ScriptRuntime::Ref<System::Action<ScriptRuntime::Ref<System::String>>> handlers = deepLinkActivated)
        handlers->Invoke(std::move(url));
}

// A handler that refuses ends the question; one that raises is logged and the next one is asked.
bool Application::Internal_ApplicationWantsToQuit()
{
    // With no handlers nobody objects, so the quit goes ahead.
    ScriptRuntime::Ref<System::Func<bool()>> handlers = wantsToQuit;
    if (handlers.IsNull())
        return true;
    // Entries are asked one by one because invoking a combined delegate returns only the last
    // handler's answer, which would hide an earlier refusal.
    const int32_t count = handlers->GetInvocationCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // The cast relies on wantsToQuit holding only delegates of this one type.
        auto* handler = static_cast<System::Func<bool()>*>(handlers->GetInvocationEntry(i));
        try
        {
            // Handlers after a refusal are not asked. If the first of three returns true, the
            // second raises and the third returns false, the exception is logged and the result is
            // false.
            if (!handler->Invoke())
                return false;
        }
        catch (const ScriptRuntime::ManagedException& exception)
        {
            // A raising handler counts as neither consent nor refusal. Only ManagedException is
            // caught; other C++ exceptions leave the method.
            Debug::LogException(exception.GetRef());
        }
    }
    return true;
}

void Application::Internal_ApplicationQuit()
{
    ScriptRuntime::Ref<System::Action<>> handlers;
    {
        std::lock_guard<std::mutex> lock(ApplicationCpp::s_QuittingLock);
        // Only the copy is made under the lock. std::mutex is not recursive, so invoking inside
        // this block would deadlock as soon as a handler called add_quitting or remove_quitting.
        // Handlers removed after the copy still run this time.
        handlers = quitting;
    }
    if (handlers)
        handlers->Invoke();
}
// The engine's frame-started step; an action's exception ends this frame's run and reaches the engine.
void Application::InvokeOnBeforeRender()
{
    BeforeRenderCallbackList::Invoke();
}
} // namespace QuarnEngine

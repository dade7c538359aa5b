#include "Classes/PlayerRunSummary.h"

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/Sink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingMethodLookup.h"
#include "Runtime/ScriptingBackend/ScriptingString.h"
#include "Runtime/ScriptingBackend/ScriptingMethod.h"
#include "Runtime/ScriptingBackend/ScriptingObject.h"
#include "Runtime/ScriptingBackend/ScriptingType.h"

#include <atomic>

namespace PlayerRunSummaryCpp
{
std::atomic<int64_t> s_Errors{0};
bool s_Counting = false;

void CountError(const LogEntry&, LogType type, bool)
{
    if (type == LogType::Error || type == LogType::Assert || type == LogType::Exception)
        s_Errors.fetch_add(1, std::memory_order_relaxed);
}

size_t CountLive(const TypeRecord* type)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(type, found);
    return found.size();
}

// The script component's own line, or empty when its class has no RunSummary() or it threw.
core::string AskForSummary(MonoBehaviour& behaviour)
{
    ScriptingObjectPtr instance = behaviour.GetInstance();
    if (instance == nullptr)
        return core::string();
    ScriptingMethodPtr method = FindScriptMethod(ScriptingObjectGetClass(instance), "RunSummary");
    // Only a RunSummary() that returns a string answers.
    ScriptingTypePtr returned = method != nullptr ? ScriptingMethodGetReturnType(method) : nullptr;
    if (returned == nullptr || ScriptingTypeGetClass(returned) != GetCommonScriptingClasses().string)
        method = nullptr;
    if (method == nullptr)
        return core::string();
    ScriptingInvocation invocation(instance, method);
    invocation.SetContextInstanceID(behaviour.GetInstanceID());
    if (!invocation.CheckMethodAndArguments())
        return core::string();
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (exception != nullptr || result == nullptr)
        return core::string();
    return ScriptingStringToCoreString(reinterpret_cast<ScriptingStringPtr>(result)); // checked above: a string
}
} // namespace PlayerRunSummaryCpp

void StartRunSummaryErrorCount()
{
    using namespace PlayerRunSummaryCpp;
    s_Errors.store(0, std::memory_order_relaxed);
    if (!s_Counting)
        GetGlobalCallbacks().logEntry.Register(&CountError);
    s_Counting = true;
}

void StopRunSummaryErrorCount()
{
    using namespace PlayerRunSummaryCpp;
    if (s_Counting)
        GetGlobalCallbacks().logEntry.Unregister(&CountError);
    s_Counting = false;
}

int64_t GetRunSummaryErrorCount()
{
    return PlayerRunSummaryCpp::s_Errors.load(std::memory_order_relaxed);
}

core::string MakeRunSummary(int64_t framesRun)
{
    using namespace PlayerRunSummaryCpp;
    const size_t gameObjects = CountLive(GameObject::GetTypeStatic());
    const size_t components = CountLive(Quarn::Component::GetTypeStatic());
    dynamic_array<Object*> behaviours(kMemTempAlloc);
    FindObjectsOfType(MonoBehaviour::GetTypeStatic(), behaviours, true);
    size_t scripts = 0;
    core::string said;
    for (Object* object : behaviours)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        if (behaviour.GetGameObjectPtr() == nullptr)
            continue;
        ++scripts;
        const core::string line = AskForSummary(behaviour);
        if (!line.empty())
            said += Format("; %s: %s", behaviour.GetGameObjectPtr()->GetName(), line.c_str());
    }
    return Format("Run summary: %lld frames, %zu objects (%zu game objects, %zu components, %zu of them scripts), "
                  "%lld errors%s",
                  static_cast<long long>(framesRun), gameObjects + components, gameObjects, components, scripts,
                  static_cast<long long>(GetRunSummaryErrorCount()), said.c_str());
}

#include "Classes/PlayerRunSummary.h"

#include "Classes/PlayerRun.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDeviceThreaded/GfxDeviceClient.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Utilities/RunFaults.h"
#include "SampleGame/Scripts/IRunSummary.h"

namespace PlayerRunSummaryCpp
{
void CountError(const LogEntry&, LogType type, bool)
{
    if (type == LogType::Error || type == LogType::Assert || type == LogType::Exception)
        GetPlayerRun().errors.fetch_add(1, std::memory_order_relaxed);
}

size_t CountLive(const TypeRecord* type)
{
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(type, found);
    return found.size();
}

// The script component's own line, or empty when its class does not answer IRunSummary or it threw.
core::string AskForSummary(MonoBehaviour& behaviour)
{
    ScriptRuntime::Ref<SampleGame::IRunSummary> source = ScriptRuntime::As<SampleGame::IRunSummary>(behaviour.GetInstance());
    if (!source)
        return core::string();
    try
    {
        const ScriptRuntime::Ref<System::String> line = source->RunSummary();
        return line ? ScriptingStringToCoreString(line.Get()) : core::string();
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        return core::string();
    }
}
} // namespace PlayerRunSummaryCpp

void StartRunSummaryErrorCount()
{
    using namespace PlayerRunSummaryCpp;
    PlayerRun& run = GetPlayerRun();
    run.errors.store(0, std::memory_order_relaxed);
    if (!run.countingErrors)
        GetGlobalCallbacks().logEntry.Register(&CountError);
    run.countingErrors = true;
}

void StopRunSummaryErrorCount()
{
    using namespace PlayerRunSummaryCpp;
    PlayerRun& run = GetPlayerRun();
    if (run.countingErrors)
        GetGlobalCallbacks().logEntry.Unregister(&CountError);
    run.countingErrors = false;
}

int64_t GetRunSummaryErrorCount()
{
    return GetPlayerRun().errors.load(std::memory_order_relaxed);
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
                  "%lld errors, graphics threading mode %d%s",
                  static_cast<long long>(framesRun), gameObjects + components, gameObjects, components, scripts,
                  static_cast<long long>(GetRunSummaryErrorCount()), static_cast<int>(GetGfxThreadingMode()),
                  said.c_str());
}

core::string MakeGraphicsHandOverLine()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    // The main-thread device is a client exactly when it is not the real device.
    if (device == nullptr || device == GetUncheckedRealGfxDevice() || !IsThreadedGfxMode(GetGfxThreadingMode()))
        return core::string();
    const GfxDeviceClient& client = *static_cast<const GfxDeviceClient*>(device);
    constexpr const char* kFamilies[kGfxClientFamilyCount] = {"render state", "transforms", "textures and sheets",
                                                               "programs",     "buffers",    "draws",
                                                               "other"};
    core::string line = "Graphics device client hand-overs:";
    for (int32_t family = 0; family < kGfxClientFamilyCount; ++family)
        line += Format("%s %s %llu", family == 0 ? "" : ",", kFamilies[family],
                       static_cast<unsigned long long>(client.GetHandOverCount(static_cast<GfxClientFamily>(family))));
    return line;
}

core::string MakeRunFaultLine()
{
    struct Kind
    {
        RunFaultKind kind;
        const char* what;
    };
    constexpr Kind kKinds[] = {{RunFaultKind::DataNotLoaded, "the data did not load"},
                               {RunFaultKind::SaveNotWritten, "the saves were not written"}};
    core::string reasons;
    for (const Kind& kind : kKinds)
    {
        const RunFaultTally tally = GetRunFaults(kind.kind);
        if (tally.count == 0)
            continue;
        reasons += Format("%s%s (%lld report%s, the first for '%s')", reasons.empty() ? "" : "; ", kind.what,
                          static_cast<long long>(tally.count), tally.count == 1 ? "" : "s", tally.firstFile.c_str());
    }
    return reasons.empty() ? reasons : "Run failed: " + reasons;
}

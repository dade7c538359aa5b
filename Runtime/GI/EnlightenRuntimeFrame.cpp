// The runtime manager's frame step: the frame's changes fed to the kit in a fixed order under a time
// budget, and what the kit produced uploaded.
#include "Runtime/GI/EnlightenRuntimeManager.h"

#include "PlatformDependent/iPhonePlayer/PlatformClock.h"
#include "Runtime/Bootstrap/Argv.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Logging/LogAssert.h"

#include <cmath>

namespace
{
constexpr double kNanosecondsPerMillisecond = 1000000.0;
// Incomplete steps after which a step that made no progress runs the rest anyway.
constexpr int32_t kIncompleteFramesBeforeRunning = 4;
constexpr const char* kAlbedoIssueFailedMessage = "Failed to issue albedo update.";

EnlightenRuntimeManager::RealtimeGIQuery s_RealtimeGIQuery = &IsRealtimeGIEnabled;

double PlatformNanosecondsPerTick()
{
    uint32_t numerator = 1;
    uint32_t denominator = 1;
    GetTimebase(numerator, denominator);
    return static_cast<double>(numerator) / static_cast<double>(denominator);
}
} // namespace

void EnlightenRuntimeManager::SetRealtimeGIQuery(RealtimeGIQuery query)
{
    s_RealtimeGIQuery = query != nullptr ? query : &IsRealtimeGIEnabled;
}

void EnlightenRuntimeManager::SetTickSource(TickSource source, double nanosecondsPerTick)
{
    m_TickSource = source;
    m_NanosecondsPerTick = source != nullptr ? nanosecondsPerTick : PlatformNanosecondsPerTick();
}

int64_t EnlightenRuntimeManager::RoundedMillisecondsSince(uint64_t startTicks) const
{
    const uint64_t now = m_TickSource != nullptr ? m_TickSource() : GetPlatformTicks();
    const double nanoseconds = static_cast<double>(now - startTicks) *
                               (m_TickSource != nullptr ? m_NanosecondsPerTick : PlatformNanosecondsPerTick());
    return static_cast<int64_t>(std::llround(nanoseconds / kNanosecondsPerMillisecond));
}

bool EnlightenRuntimeManager::RunMaterialStage(int32_t budgetMs)
{
    const int32_t pending = static_cast<int32_t>(m_PendingMaterialSystems.size());
    const int32_t previous = m_PreviousPendingCount;
    m_PreviousPendingCount = pending;
    if (ProcessPendingMaterials(static_cast<double>(budgetMs)))
        return true;
    // While the queue shrinks the rest of the step waits; a queue that stopped shrinking holds it
    // back for four steps at most.
    const int32_t incomplete = m_IncompleteMaterialFrames++;
    if (pending < previous || incomplete < kIncompleteFramesBeforeRunning)
        return false;
    m_IncompleteMaterialFrames = 0;
    return true;
}

void EnlightenRuntimeManager::RunAlbedoStage(int32_t budgetMs)
{
    if (m_DirtyAlbedoSystems.empty())
        return;
    const uint64_t start = m_TickSource != nullptr ? m_TickSource() : GetPlatformTicks();
    while (!m_DirtyAlbedoSystems.empty())
    {
        const Hash128 guid = m_DirtyAlbedoSystems.front();
        if (ApplyAlbedo(guid))
            m_DirtyAlbedoSystems.erase(m_DirtyAlbedoSystems.begin());
        else
            ErrorString(kAlbedoIssueFailedMessage);
        if (RoundedMillisecondsSince(start) >= budgetMs)
            break;
    }
    if (m_DirtyAlbedoSystems.empty())
        m_UpdateManager->MarkForUpdate();
}

void EnlightenRuntimeManager::RunSolverStage()
{
    if (m_SynchronousMode)
        m_UpdateManager->SetUpdateCount(1);
    m_UpdateManager->Update();
    ++m_SolverPassCount;
    // Uploads read what the workers wrote: the pass must be over first.
    m_UpdateManager->FlushCommands();
}

void EnlightenRuntimeManager::Update()
{
    LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr || !s_RealtimeGIQuery(settings->GetGISettings()) || IsHeadless())
        return;
    // The last scene's data gone, its atlases still go once no system holds them.
    if (!HasSceneData())
    {
        ReleaseUnusedAtlases();
        return;
    }
    if (m_UpdateManager == nullptr)
        return;
    const int32_t mode = settings->GetLightmapsMode();
    if (GetWantedWorkerThreadCount() != m_WorkerThreadCount || GetGITextureFormat() != m_OutputTextureFormat ||
        mode != m_LightmapsMode)
        CreateUpdateManager();
    if (m_Suspended)
        return;
    // The worker has not caught up with the commands of the last changes: the step waits for it
    // rather than skipping, so that what was sent is solved this frame.
    if (m_UpdateManager->IsBusy())
        m_UpdateManager->FlushCommands();
    const int32_t budgetMs = settings->GetGISettings().m_UnserializedInteger;
    if (!RunMaterialStage(budgetMs))
        return;
    UpdateEnvironmentFromScene();
    UpdateLights();
    PushWorkerProperties(false);
    RunAlbedoStage(budgetMs);
    RunSolverStage();
    UploadChangedAtlases();
    const bool probesChanged = ReadProbeSetUpdateCounts();
    ReleaseUnusedAtlases();
    // Consumers of realtime probes refresh once the probes were solved again.
    if (probesChanged)
        GetGlobalCallbacks().lightProbesChanged.Invoke();
}

bool EnlightenRuntimeManager::ReadProbeSetUpdateCounts()
{
    bool changed = false;
    for (auto& [guid, entry] : m_ProbeSetByGuid)
    {
        const int32_t count = entry.probeSet != nullptr ? entry.probeSet->GetUpdateCount() : 0;
        changed = changed || count != entry.updateCount;
        entry.updateCount = count;
    }
    return changed;
}

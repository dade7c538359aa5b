/*
 * Collects the device's counts each frame and sends the gathered statistics as rendering-info
 * events when the target frame rate or the scenes change. The scene callbacks turn their scenes
 * into names and pass through SendSceneEvent to SendRenderingInfo, which adds the statistics and
 * clears them, so an event covers the frames since the one before it. A frame-rate change is
 * noticed by polling, both in each active frame and ahead of any other event.
 */
#include "Modules/PerformanceReporting/PerformanceReportingManager.h"

#include "Modules/QuarnAnalytics/AnalyticsCoreStats.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Utilities/TargetFrameRate.h"
#include "Runtime/Utilities/TimeSinceStartup.h"

namespace QuarnEngine::Analytics
{
namespace PerformanceRenderingInfoCpp
{
constexpr uint32_t kRenderingInfoVersion = 3;
constexpr const char* kLoadModeNames[] = {
    "scene_load",        "scene_load_additive",        "scene_load_first_scene",
    "scene_open_editor", "scene_open_editor_playmode", "scene_open_additive_editor",
};

core::string SceneName(const QuarnScene* scene)
{
    return scene != nullptr ? core::string(scene->GetName()) : core::string("null");
}

// A missing scene manager and a lookup that yields null both end up as the text "null", so the
// member is still written.
core::string SceneNameByHandle(int32_t handle)
{
    const RuntimeSceneManager* scenes = GetSceneManager();
    return SceneName(scenes != nullptr ? scenes->GetSceneByHandle(handle) : nullptr);
}

// Modes outside the engine's six have no name.
core::string LoadModeName(int32_t mode)
{
    // The check must come before the table is read: modes -1 and 6 give an empty string.
    if (mode < 0 || mode >= static_cast<int32_t>(std::size(kLoadModeNames)))
        return core::string();
    return core::string(kLoadModeNames[mode]);
}

void WriteContext(RenderingInfoEvent2& event, const char* contextName)
{
    event.GetParams().TransferString(core::string(contextName), "ctx_name");
}
} // namespace PerformanceRenderingInfoCpp

void PerformanceReportingManager::OnFrame()
{
    if (!IsActive())
        return;
    // Runs before the frame is added, so the frames gathered so far leave with the event for the
    // old rate and this frame opens the next window.
    CheckTargetFrameRate();
    const double now = GetTimeSinceStartup();
    int32_t drawCalls = 0;
    int32_t batches = 0;
    // Without a device the frame still counts, with zero draw calls and batches.
    if (const GfxDevice* device = GetUncheckedRealGfxDevice())
    {
        drawCalls = static_cast<int32_t>(device->GetStats().drawCalls);
        batches = static_cast<int32_t>(device->GetStats().batches);
    }
    // The difference is taken in double and only then narrowed, which keeps short frames accurate
    // after a long run time.
    m_Reporting.m_FrameStats.AddFrame(static_cast<float>(now - m_Reporting.m_LastFrameTime), drawCalls, batches,
                                      GetTargetFrameRate());
    m_Reporting.m_LastFrameTime = now;
}

void PerformanceReportingManager::CheckTargetFrameRate()
{
    if (!m_Reporting.m_RenderingInfoEnabled)
        return;
    const int32_t rate = GetTargetFrameRate();
    if (rate == m_Reporting.m_LastTargetFrameRate)
        return;
    const int32_t previous = m_Reporting.m_LastTargetFrameRate;
    // Must be stored before sending: SendRenderingInfo calls this method again, and only the
    // matching rate ends that recursion.
    m_Reporting.m_LastTargetFrameRate = rate;
    RenderingInfoEvent2 event;
    PerformanceRenderingInfoCpp::WriteContext(event, "changed_target_frame_rate");
    event.GetParams().TransferSInt32(previous, "ctx_prev_frame_rate");
    SendRenderingInfo(event);
}

void PerformanceReportingManager::SendRenderingInfo(RenderingInfoEvent2& event)
{
    if (!IsActive())
        return;
    // A pending frame-rate change goes first, with the statistics up to now.
    CheckTargetFrameRate();
    // If a rate change was sent just above, the statistics are already cleared, and this event
    // reports 0 frames since reset while the totals go on.
    m_Reporting.m_FrameStats.Write(event.GetParams(), GetTargetFrameRate());
    // Clears the window even when there is no service to take the event.
    m_Reporting.m_FrameStats.Reset();
    if (AnalyticsCoreStats* service = GetService())
        service->SendEvent(event, kPrefix, PerformanceRenderingInfoCpp::kRenderingInfoVersion, 0, false);
}

void PerformanceReportingManager::SendSceneEvent(const char* contextName, std::initializer_list<SceneMember> members)
{
    // Stops before an event is built, though the callers have already looked up the names they
    // pass in.
    if (!m_Reporting.m_RenderingInfoEnabled)
        return;
    RenderingInfoEvent2 event;
    PerformanceRenderingInfoCpp::WriteContext(event, contextName);
    // Each member is a pair of parameter name and value, written after the context name in the
    // order given.
    for (const SceneMember& member : members)
        event.GetParams().TransferString(member.second, member.first);
    SendRenderingInfo(event);
}

void PerformanceReportingManager::OnSceneUnloaded(int32_t sceneHandle)
{
    using namespace PerformanceRenderingInfoCpp;
    SendSceneEvent("unload_scene", {{"ctx_scene", SceneNameByHandle(sceneHandle)}});
}

void PerformanceReportingManager::OnActiveSceneChanged(QuarnScene* previous, QuarnScene* next)
{
    using namespace PerformanceRenderingInfoCpp;
    SendSceneEvent("change_active_scene", {{"ctx_prev_scene", SceneName(previous)}, {"ctx_new_scene", SceneName(next)}});
}

void PerformanceReportingManager::OnScenesMerged(QuarnScene* source, QuarnScene* destination)
{
    using namespace PerformanceRenderingInfoCpp;
    SendSceneEvent("merge_scenes", {{"ctx_scene1", SceneName(source)}, {"ctx_scene2", SceneName(destination)}});
}

void PerformanceReportingManager::OnSceneLoaded(int32_t sceneHandle, int32_t loadMode)
{
    using namespace PerformanceRenderingInfoCpp;
    // The mode is an empty string when the number is outside the known range, so the event is sent
    // either way.
    SendSceneEvent("scene_loaded_after_awake",
                   {{"ctx_scene", SceneNameByHandle(sceneHandle)}, {"ctx_mode", LoadModeName(loadMode)}});
}
} // namespace QuarnEngine::Analytics

#pragma once
// The events of performance reporting, all sent with the prefix "perf": the rendering information
// at scene changes and frame-rate changes ("renderingInfo", version 3, over a parameter object),
// the start-up timing ("startupTime", version 1: the milestones seen, in microseconds since engine
// start-up) and one scene's load times ("sceneLoadingTime", version 1). One thread at a time.
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <array>
#include <cstdint>

namespace QuarnEngine::Analytics
{
// The start-up milestones in their stored and written order.
enum class StartupMilestone : int32_t
{
    GfxBeforeInit,
    GfxInitialized,
    GfxDone,
    AssembliesDone,
    DomainDone,
    FirstScene,
    SceneInit,
    SceneDone,
    SplashBegin,
    SplashFadingOut,
    SplashDone,
    Count,
};
constexpr size_t kStartupMilestoneCount = static_cast<size_t>(StartupMilestone::Count);
using StartupTimes = std::array<uint64_t, kStartupMilestoneCount>;
// The member name of each milestone.
const char* GetStartupMilestoneName(StartupMilestone milestone);

class RenderingInfoEvent2 final : public BaseAnalyticsEventWithParam
{
public:
    RenderingInfoEvent2() : BaseAnalyticsEventWithParam("renderingInfo", 0) {}
};

class StartupTimeEvent final : public BaseAnalyticsEvent
{
public:
    StartupTimeEvent() : BaseAnalyticsEvent("startupTime", kEventFlagCloseContainer) {}
    // The base members, then each milestone seen (not 0).
    void Transfer(JSONWrite& writer) override;

    StartupTimes m_Times{};
};

class SceneLoadTimeEvent final : public BaseAnalyticsEvent
{
public:
    SceneLoadTimeEvent() : BaseAnalyticsEvent("sceneLoadingTime", 0) {}
    void Transfer(JSONWrite& writer) override;

    core::string scene_name;
    int32_t scene_index = 0;
    uint64_t background_time = 0;
    uint64_t integrate_time = 0;
    uint64_t ts_integrate_time = 0;
    uint64_t total_time = 0;
};
} // namespace QuarnEngine::Analytics

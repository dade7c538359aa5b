/*
 * Maps start-up milestones to their member names and writes the start-up and scene-load events,
 * base members first.
 */
#include "Modules/PerformanceReporting/PerformanceReportingEvents.h"

namespace QuarnEngine::Analytics
{
namespace PerformanceReportingEventsCpp
{
// Indexed by StartupMilestone, so the order must follow the enum. A new milestone without a name
// here would leave a null pointer.
constexpr const char* kMilestoneNames[kStartupMilestoneCount] = {
    "gfx_before_init", "gfx_initialized", "gfx_done",   "assemblies_done",   "domain_done", "first_scene",
    "scene_init",      "scene_done",      "splash_begin", "splash_fading_out", "splash_done",
};
} // namespace PerformanceReportingEventsCpp

const char* GetStartupMilestoneName(StartupMilestone milestone)
{
    // There is no range check: the milestone must be below Count.
    return PerformanceReportingEventsCpp::kMilestoneNames[static_cast<size_t>(milestone)];
}

void StartupTimeEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
    for (size_t i = 0; i < kStartupMilestoneCount; ++i)
    {
        // A time of 0 means the milestone was not seen, so its member is left out.
        if (m_Times[i] != 0)
            writer.TransferUInt64(m_Times[i], GetStartupMilestoneName(static_cast<StartupMilestone>(i)));
    }
}

void SceneLoadTimeEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
    writer.TransferString(scene_name, "scene_name");
    writer.TransferSInt32(scene_index, "scene_index");
    writer.TransferUInt64(background_time, "background_time");
    writer.TransferUInt64(integrate_time, "integrate_time");
    writer.TransferUInt64(ts_integrate_time, "ts_integrate_time");
    writer.TransferUInt64(total_time, "total_time");
}
} // namespace QuarnEngine::Analytics

/*
 * Keeps one process-wide copy of the build facts. Setting copies the caller's record over it,
 * resetting puts a default record back, and readers hold a reference that shows later changes.
 */
#include "Modules/QuarnAnalytics/AnalyticsBuildFacts.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsBuildFactsCpp
{
AnalyticsBuildFacts s_Facts;
} // namespace AnalyticsBuildFactsCpp

void SetAnalyticsBuildFacts(const AnalyticsBuildFacts& facts)
{
    AnalyticsBuildFactsCpp::s_Facts = facts;
}

void ResetAnalyticsBuildFacts()
{
    AnalyticsBuildFactsCpp::s_Facts = AnalyticsBuildFacts();
}

const AnalyticsBuildFacts& GetAnalyticsBuildFacts()
{
    return AnalyticsBuildFactsCpp::s_Facts;
}
} // namespace QuarnEngine::Analytics

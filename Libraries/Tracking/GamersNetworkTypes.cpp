#include "Libraries/Tracking/GamersNetworkTypes.h"

namespace OstrevanTracking
{
float GamersNetworkAchievement::get_Progress() const
{
    return pending >= 0.0f ? pending : get_SentProgress();
}

float GamersNetworkAchievement::get_SentProgress() const
{
    return inFlight >= 0.0f ? inFlight : confirmed;
}

void GamersNetworkAchievement::Reset()
{
    pending = -1.0f;
    inFlight = -1.0f;
    confirmed = -1.0f;
}
} // namespace OstrevanTracking

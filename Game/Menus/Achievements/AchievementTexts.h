#pragma once
// The texts the achievement test list's items and buttons print: an achievement's id and a progress value.
// Main thread.
#include "Libraries/Tracking/GamersNetworkTypes.h"

#include <string>

namespace Brenvik::AchievementTexts
{
// As the platform's number formatting writes it.
std::string ProgressText(float value);
// Empty for an achievement without an id.
std::string IdText(const ScriptRuntime::Ref<OstrevanTracking::GamersNetworkAchievement>& achievement);
} // namespace Brenvik::AchievementTexts

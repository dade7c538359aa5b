/*
 * Turns a progress value and an achievement's id into UTF-8 text; the achievement reference must
 * be set, as only its id is tested.
 */
#include "Game/Menus/Achievements/AchievementTexts.h"

#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace Brenvik::AchievementTexts
{
std::string ProgressText(float value)
{
    return ScriptRuntime::FormatSingleToUtf8(value, "");
}

std::string IdText(const ScriptRuntime::Ref<OstrevanTracking::GamersNetworkAchievement>& achievement)
{
    return achievement->id ? achievement->id->ToUtf8() : std::string();
}
} // namespace Brenvik::AchievementTexts

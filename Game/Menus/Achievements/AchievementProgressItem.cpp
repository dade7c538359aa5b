/*
 * Holds one achievement as its model and raises its progress in fixed steps through the game
 * service. The service is fetched before the base initialisation begins, and AddProgress later
 * reports through it.
 */
#include "Game/Menus/Achievements/AchievementProgressItem.h"

#include "Game/Menus/Achievements/AchievementTexts.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/Transform.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

#include <string>

namespace Brenvik
{
using OstrevanTracking::GamersNetwork;
using OstrevanTracking::GamersNetworkAchievement;
using AchievementTexts::IdText;
using AchievementTexts::ProgressText;

Ref<System::Object> AchievementProgressItem::OnInitialize()
{
    services = GamersNetwork::get_Instance();
    return Ostrevan::ModelView<GamersNetworkAchievement>::OnInitialize();
}

void AchievementProgressItem::AddProgress()
{
    // An item that has not been bound to an achievement ignores the call.
    Ref<GamersNetworkAchievement> achievement = get_Model();
    if (!achievement)
        return;
    // The limits apply to the sum, so 95 goes to 100 and a further step reports 100 again.
    const float value = QuarnEngine::Mathf::Clamp(achievement->get_Progress() + kStep, 0.0f, 100.0f);
    services->ReportProgress(achievement, value);
    // Reads the progress back after the report, so the logged number can differ from value.
    QuarnEngine::Debug::Log(Ref<System::Object>(System::String::FromUtf8(
        kLogPrefix + IdText(achievement) + kLogMiddle + ProgressText(achievement->get_Progress()))));
}
} // namespace Brenvik

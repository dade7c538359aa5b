/*
 * Ties a button to the achievement item found by component lookup: a click is handed to the item,
 * and the label is then rebuilt from the item's model. Initialisation first runs the base routine
 * and the item lookup, then finds the label among the children.
 */
#include "Game/Menus/Achievements/AchievementProgressButton.h"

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
using OstrevanTracking::GamersNetworkAchievement;
using AchievementTexts::IdText;
using AchievementTexts::ProgressText;

Ref<System::Object> AchievementProgressButton::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> AchievementProgressButton::InitializeSteps()
{
    // ResolveComponent is given the item field to fill; OnClick uses that field without a null
    // test.
    co_yield Ostrevan::RoutineSet::Of(ButtonClickHandler::OnInitialize(),
                                      ResolveComponent<AchievementProgressItem>(this, item));
    text = GetComponentInChildren<Veldtype::VLD_Text>();
}

void AchievementProgressButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // Before the label is found, or while the item has no model, a refresh does just the base
    // part.
    if (!text || !item->get_Model())
        return;
    Ref<GamersNetworkAchievement> achievement = item->get_Model();
    // An id of "world_1" at progress 30 reads "Raise world_1 (30%)".
    text->set_text(System::String::FromUtf8(kTextPrefix + IdText(achievement) + kTextMiddle +
                                            ProgressText(achievement->get_Progress()) + kTextSuffix));
}

void AchievementProgressButton::OnClick()
{
    item->AddProgress();
    OnRefresh();
}
} // namespace Brenvik

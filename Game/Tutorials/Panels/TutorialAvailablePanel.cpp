/*
 * Ties the panel's visibility to the level: initialization resolves the tutorial controller and
 * the level source, and each refresh asks GoalsDetail about the pair and passes the answer to
 * SetVisible. The class keeps no state of its own beyond these two references.
 */
#include "Game/Tutorials/Panels/TutorialAvailablePanel.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Bridge/SelectionController.h"
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/BridgeData/SelectionMode.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Tutorials/Goals/GoalsDetail.h"
#include "Game/Tutorials/TutorialController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Button.h"

#include <string>

namespace Brenvik
{
using Ostrevan::RoutineSet;

void TutorialAvailablePanel::Ctor()
{
    UiVisibilityController::Ctor();
}

Ref<System::Object> TutorialAvailablePanel::OnInitialize()
{
    return RoutineSet::Of3(UiVisibilityController::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<TutorialController>(this, tutorial)),
                           Ref<System::Object>(ResolveComponent<LevelSource>(this, levelSource)));
}

void TutorialAvailablePanel::OnRefresh()
{
    UiVisibilityController::OnRefresh();
    // With no current level, or a level without an id, the answer is false and HasTutorial is not
    // called.
    SetVisible(GoalsDetail::LevelHasTutorial(levelSource, tutorial));
}
} // namespace Brenvik

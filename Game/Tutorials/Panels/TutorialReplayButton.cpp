/*
 * Starts the tutorial on a click and decides at each refresh whether the button can be clicked.
 * Both paths go through the tutorial controller resolved at initialization; the refresh also needs
 * the level source, to know which level is asked about.
 */
#include "Game/Tutorials/Panels/TutorialReplayButton.h"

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

Ref<System::Object> TutorialReplayButton::OnInitialize()
{
    return RoutineSet::Of3(ButtonClickHandler::OnInitialize(),
                           Ref<System::Object>(ResolveComponent<TutorialController>(this, tutorial)),
                           Ref<System::Object>(ResolveComponent<LevelSource>(this, levelSource)));
}

void TutorialReplayButton::OnRefresh()
{
    ButtonClickHandler::OnRefresh();
    // Without a tutorial the answer is false before the state is read; with one, any state but
    // Running allows a start.
    const bool interactable =
        GoalsDetail::LevelHasTutorial(levelSource, tutorial) && tutorial->get_State() != TutorialState::Running;
    // If there is no button, only the interactable state is left unset.
    if (button)
        button->set_interactable(interactable);
}

void TutorialReplayButton::OnClick()
{
    // The state is not asked again here: the click relies on what OnRefresh last set on the
    // button.
    tutorial->StartTutorial(true);
}
} // namespace Brenvik

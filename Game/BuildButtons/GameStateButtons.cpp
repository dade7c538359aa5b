/*
 * Hands each click on to the level state, the bridge or the menu history. Buttons that need only
 * the level state have no initialisation of their own, because StateOwner fetches the singleton
 * when clicked; the others override OnInitialize to add their lookups to the base button's
 * routine. SectionButton is the one that tests a condition before it acts.
 */
#include "Game/BuildButtons/GameStateButtons.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/BuildButtons/RecordTable.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/UiState/MenuHistory.h"
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
namespace GameStateButtonsCpp
{
// Fetched anew on each call, so no button keeps a reference to an instance that may since have
// been replaced.
Ref<StateBroadcaster> StateOwner()
{
    return StateBroadcaster::get_Instance();
}
} // namespace GameStateButtonsCpp
using namespace GameStateButtonsCpp;

Ref<System::Object> UndoButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<BridgeController>(this, construction));
}

void UndoButton::OnClick()
{
    construction->Undo();
}

void ResumeButton::OnClick()
{
    StateOwner()->Resume(false);
}

void ForceStateEightButton::OnClick()
{
    StateOwner()->Stop();
}

Ref<System::Object> BackButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<MenuHistory>(this, history));
}

void BackButton::OnClick()
{
    history->Back();
    OstrevanAudio::AudioController::Play(clickSound);
}

void BuildStateButton::OnClick()
{
    StateOwner()->EnterBuilding(true);
}

void PauseButton::OnClick()
{
    StateOwner()->Pause();
}

void StateThreeButton::OnClick()
{
    StateOwner()->EnterSecondary(true);
}

Ref<System::Object> SectionButton::OnInitialize()
{
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of3(base, ResolveComponent<LevelSource>(this, levelSource),
                                     ResolveComponent<RecordTable>(this, sectionSelection));
}

void SectionButton::OnClick()
{
    if (!levelSource->get_CurrentLevel()->IsModeOpen(sectionIndex))
        return;
    // The index is set before the run starts, so code that reads the selection on entering the
    // simulation gets the clicked section and not the former one.
    sectionSelection->set_CurrentIndex(sectionIndex);
    StateOwner()->StartSimulation(true);
}
} // namespace Brenvik

/*
 * Turns a click into a section choice followed by a simulation start, with the level's own check
 * in front of both.
 */
#include "Game/BuildButtons/SectionButton.h"

#include "Game/BuildButtons/RecordTable.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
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
    // The index is set before the state changes, so whatever reacts to the simulation starting
    // already finds the chosen section.
    sectionSelection->set_CurrentIndex(sectionIndex);
    StateBroadcaster::get_Instance()->StartSimulation(true);
}
} // namespace Brenvik

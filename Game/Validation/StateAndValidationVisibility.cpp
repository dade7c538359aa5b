/*
 * Maps the level's state to visibility at each refresh and consults the validation result in the
 * stopped state alone.
 */
#include "Game/Validation/StateAndValidationVisibility.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Validation/LevelValidator.h"
#include "Game/Validation/StateValidationSources.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void StateAndValidationVisibility::OnRefresh()
{
    StateValidationSources::OnRefresh();
    // Without a broadcaster the state is kNone and the last branch passes false; without a
    // validator the stopped state passes true, as 0 differs from kValid.
    const LevelState state = stateSource ? stateSource->get_State() : LevelState::kNone;
    if (LevelStates::IsAnyOf(state, {LevelState::kBuilding, LevelState::kSecondary, LevelState::kAltBuilding}))
        SetVisible(true);
    else if (state == LevelState::kStopped)
        SetVisible(ValidationState() != ValidationStates::kValid);
    else
        SetVisible(false);
}
} // namespace Brenvik

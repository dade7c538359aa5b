#include "Game/Validation/StateValidationSources.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Validation/LevelValidator.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> StateValidationSources::OnInitialize()
{
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of3(defaults, ResolveComponent<StateBroadcaster>(this, stateSource),
                                    ResolveComponent<LevelValidator>(this, validator));
}

int32_t StateValidationSources::ValidationState()
{
    return validator ? validator->get_State() : ValidationStates::kNotValidated;
}

void ValidationResultVisibility::OnRefresh()
{
    StateValidationSources::OnRefresh();
    SetVisible(ValidationState() == ValidationStates::kValid);
}

void StateAndValidationVisibility::OnRefresh()
{
    StateValidationSources::OnRefresh();
    const LevelState state = stateSource ? stateSource->get_State() : LevelState::kNone;
    if (LevelStates::IsAnyOf(state, {LevelState::kBuilding, LevelState::kSecondary, LevelState::kAltBuilding}))
        SetVisible(true);
    else if (state == LevelState::kStopped)
        SetVisible(ValidationState() != ValidationStates::kValid);
    else
        SetVisible(false);
}
} // namespace Brenvik

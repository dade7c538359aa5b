/*
 * Gives its subclasses the two components they decide from, and a validation state that can be
 * read while no validator is set.
 */
#include "Game/Validation/StateValidationSources.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Validation/LevelValidator.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> StateValidationSources::OnInitialize()
{
    // The base's routine is handed on with the two lookups; dropping it would lose the base's own
    // initialisation.
    Ref<System::Object> defaults = UiVisibilityController::OnInitialize();
    return Ostrevan::RoutineSet::Of3(defaults, ResolveComponent<StateBroadcaster>(this, stateSource),
                                    ResolveComponent<LevelValidator>(this, validator));
}

int32_t StateValidationSources::ValidationState()
{
    return validator ? validator->get_State() : ValidationStates::kNotValidated;
}
} // namespace Brenvik

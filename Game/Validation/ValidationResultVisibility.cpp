/*
 * Refreshes the base class, then passes true to SetVisible only if the validation state equals
 * kValid. Every other state passes false, including one with nothing worse than warnings.
 */
#include "Game/Validation/ValidationResultVisibility.h"

#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Validation/IssueText.h"
#include "Game/Validation/LevelValidator.h"
#include "Game/Validation/StateValidationSources.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void ValidationResultVisibility::OnRefresh()
{
    StateValidationSources::OnRefresh();
    SetVisible(ValidationState() == ValidationStates::kValid);
}
} // namespace Brenvik

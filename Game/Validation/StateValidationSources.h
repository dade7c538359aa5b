#pragma once
// StateValidationSources: the visibility base of the level scene's elements that follow both the level's
// state and the validator's result: it resolves the state broadcaster and the level validator at
// initialisation (after the children took their default state), so a change of either refreshes it.
// Subclasses decide in their refresh. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class LevelValidator;
class StateBroadcaster;

class StateValidationSources : public UiVisibilityController
{
    SCRIPT_CLASS(StateValidationSources, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    // The validator's state, 0 (not validated) without a validator.
    int32_t ValidationState();

    Ref<StateBroadcaster> stateSource;
    Ref<LevelValidator> validator;
};

// Shown exactly while the validator found the level valid.
class ValidationResultVisibility final : public StateValidationSources
{
    SCRIPT_CLASS(ValidationResultVisibility, StateValidationSources)

public:
    void OnRefresh() override;
};

// Shown while the level is built (2, 9) or runs its secondary state (3), and while it is edited (8) only
// as long as the validator has not found it valid; hidden in every other state.
class StateAndValidationVisibility final : public StateValidationSources
{
    SCRIPT_CLASS(StateAndValidationVisibility, StateValidationSources)

public:
    void OnRefresh() override;
};
} // namespace Brenvik

#pragma once
// StateValidationSources: the visibility base of the level scene's elements that follow both the level's state and
// the validator's result: it resolves the state broadcaster and the level validator at initialisation (after the
// children took their default state), so a change of either refreshes it. Subclasses decide in their refresh. Main
// thread.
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
} // namespace Brenvik

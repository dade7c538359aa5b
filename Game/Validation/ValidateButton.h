#pragma once
// The validator's validate button, acting on a validator resolved in the scene. Main thread.
#include "Game/Menus/TargetedButton.h"
#include "Game/Validation/LevelValidator.h"

#include <cstdint>

namespace Brenvik
{
// Runs the object checks with threshold 2: warnings already end a test.
class ValidateButton final : public TargetedButton<LevelValidator>
{
    SCRIPT_CLASS(ValidateButton, TargetedButton<LevelValidator>)

public:
    SCRIPT_HIDDEN static constexpr int32_t kThreshold = ValidationStates::kWarnings;
    void OnClick() override;
};
} // namespace Brenvik

#pragma once
// The validator's clear button, acting on a validator resolved in the scene. Main thread.
#include "Game/Menus/TargetedButton.h"
#include "Game/Validation/LevelValidator.h"

namespace Brenvik
{
class ClearValidationButton final : public TargetedButton<LevelValidator>
{
    SCRIPT_CLASS(ClearValidationButton, TargetedButton<LevelValidator>)

public:
    void OnClick() override;
};
} // namespace Brenvik

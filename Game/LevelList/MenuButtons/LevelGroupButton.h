#pragma once
// A level menu button that makes the first group with its id current (nothing when the current one
// has it). Main thread.
#include "Game/LevelCatalog/LevelCatalog.h"
#include "Game/Menus/TargetedButton.h"

#include <cstdint>

namespace Brenvik
{
class LevelGroupButton final : public TargetedButton<LevelCatalog>
{
    SCRIPT_CLASS(LevelGroupButton, TargetedButton<LevelCatalog>)

public:
    void OnClick() override;

    int32_t groupId = 0;
};
} // namespace Brenvik

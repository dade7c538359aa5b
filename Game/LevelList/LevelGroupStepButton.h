#pragma once
// LevelGroupStepButton: steps the catalogue to the next group (direction kNext, only to an available one)
// or the previous group (kPrevious); it is interactable only while there is such a group, re-checked when
// the catalogue changes. Other directions do nothing. Main thread.
#include "Game/LevelList/LevelItemQueries.h"
#include "Game/Menus/ButtonClickHandler.h"

#include <cstdint>

namespace Brenvik
{
class LevelGroupStepButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(LevelGroupStepButton, ButtonClickHandler)

public:
    SCRIPT_HIDDEN static constexpr int32_t kNext = LevelItemQueries::kNextGroup;
    SCRIPT_HIDDEN static constexpr int32_t kPrevious = LevelItemQueries::kPreviousGroup;

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    int32_t direction = kNext;
    Ref<LevelCatalog> catalogue;
};
} // namespace Brenvik

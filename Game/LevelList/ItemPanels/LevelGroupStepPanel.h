#pragma once
// LevelGroupStepPanel: visible while the catalogue has a group in its direction (kNext counting only
// available groups).
// A panel of the level selection screen, shown or hidden in its refresh. Main thread.
#include "Game/LevelList/LevelItemQueries.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class LevelCatalog;

class LevelGroupStepPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(LevelGroupStepPanel, UiVisibilityController)

public:
    SCRIPT_HIDDEN static constexpr int32_t kNext = LevelItemQueries::kNextGroup;
    SCRIPT_HIDDEN static constexpr int32_t kPrevious = LevelItemQueries::kPreviousGroup;

    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t direction = kNext;
    Ref<LevelCatalog> catalogue;
};
} // namespace Brenvik

#pragma once
// LevelProgressPanel: visible while its source has an item whose stored status reaches
// minimumProgress.
// A panel of the level selection screen, shown or hidden in its refresh. Main thread.
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class EntryView;

class LevelProgressPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(LevelProgressPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t minimumProgress = 1;
    Ref<EntryView> itemSource;
};
} // namespace Brenvik

#pragma once
// The level selection screen's panels, shown or hidden in their refresh from an item or the catalogue:
// CurrentItemPanel while its view shows the very item of its source; PlayableItemPanel while the source's
// item is playable (re-decided only when the source changed and is ready); LevelProgressPanel while the
// source has an item whose stored status reaches minimumProgress; LevelGroupStepPanel while the
// catalogue has a group in its direction (kNext counting only available groups). Main thread.
#include "Game/LevelList/LevelItemQueries.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class EntryView;

class CurrentItemPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(CurrentItemPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EntryView> itemSource;
    Ref<EntryView> view;
};

class PlayableItemPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlayableItemPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EntryView> itemSource;
};

class LevelProgressPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(LevelProgressPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    int32_t minimumProgress = 1;
    Ref<EntryView> itemSource;
};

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

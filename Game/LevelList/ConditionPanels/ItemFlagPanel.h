#pragma once
// A menu panel shown by the flags of the entry its view shows.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/LevelList/ConditionPanels/EntryFlagView.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
// Visible while its view shows an entry whose flags are marked; an unavailable entry logs an error and
// hides the panel; without an entry or flags hidden.
class ItemFlagPanel final : public TypedUiVisibilityController<EntryFlagView>
{
    SCRIPT_CLASS(ItemFlagPanel, TypedUiVisibilityController<EntryFlagView>)

public:
    SCRIPT_HIDDEN static constexpr const char* kUnavailableText = "Flag panel: the entry shown is unavailable";

    void Ctor();
    void OnRefresh() override;
};
} // namespace Brenvik

#pragma once
// A menu panel shown by the kind of the entry its view shows.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/UiState/TypedUiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
// Visible while its entry view shows an entry of the kind; without an entry hidden whatever invert says.
class LevelKindPanel final : public TypedUiVisibilityController<EntryView>
{
    SCRIPT_CLASS(LevelKindPanel, TypedUiVisibilityController<EntryView>)

public:
    void Ctor();
    void OnRefresh() override;

    int32_t kind = 0;
};
} // namespace Brenvik

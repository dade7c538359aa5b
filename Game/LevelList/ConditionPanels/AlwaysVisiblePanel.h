#pragma once
// A menu panel that stays shown.
// Each computes its condition in OnRefresh and passes it to the visibility base; the components it
// resolves refresh it at every change they report. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class AlwaysVisiblePanel final : public UiVisibilityController
{
    SCRIPT_CLASS(AlwaysVisiblePanel, UiVisibilityController)

public:
    void Ctor();
    void OnRefresh() override;
};
} // namespace Brenvik

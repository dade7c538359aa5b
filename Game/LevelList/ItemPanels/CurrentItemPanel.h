#pragma once
// CurrentItemPanel: visible while its view shows the very item of its source.
// A panel of the level selection screen, shown or hidden in its refresh. Main thread.
#include "Game/UiState/UiVisibilityController.h"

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
} // namespace Brenvik

#pragma once
// PlayableItemPanel: visible while its source's item is playable, re-decided only when the source
// changed and is ready.
// A panel of the level selection screen, shown or hidden in its refresh. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class EntryView;

class PlayableItemPanel final : public UiVisibilityController
{
    SCRIPT_CLASS(PlayableItemPanel, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EntryView> itemSource;
};
} // namespace Brenvik

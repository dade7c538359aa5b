#pragma once
// StartLevelButton: starts the item of its item source. A level is selected at once, then started only
// when the catalogue's current group is available and the level is playable (each refusal logs its
// error and keeps the selection); an item that is not a level loads the level scene without either
// check; no item does nothing. The level scene is loaded through the scene loader, asynchronously, after
// the loader's own delay. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class EntryView;

class StartLevelButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(StartLevelButton, ButtonClickHandler)

public:
    // The base routine with the item source's resolution.
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<EntryView> itemSource;
};
} // namespace Brenvik

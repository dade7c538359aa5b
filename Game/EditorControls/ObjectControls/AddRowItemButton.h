#pragma once
// The button of a level object's editor interface that adds an item to its owner's row.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class SwitchableRow;

// Takes the owner's row once the source resolved, and is interactable while the row can take one more
// item (re-evaluated at every change of the row).
class AddRowItemButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(AddRowItemButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void UpdateInteractable();
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<SwitchableRow> itemRow;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
    SCRIPT_HIDDEN void OnRowChanged(Ostrevan::IChangeSource* row) { UpdateInteractable(); }
};
} // namespace Brenvik

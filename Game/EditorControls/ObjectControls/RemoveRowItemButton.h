#pragma once
// The button of a level object's editor interface that removes the last item of its owner's row.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class SwitchableRow;

class RemoveRowItemButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(RemoveRowItemButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // The row's last item, when it has one.
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<SwitchableRow> itemRow;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();
};
} // namespace Brenvik

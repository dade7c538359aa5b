#pragma once
// The button that hands its owner's indexed component to the path tool.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/EditorControls/ObjectControls/IndexedComponentHolder.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/TargetedButton.h"
#include "Game/Switches/IndexedComponent.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

namespace Brenvik
{
// Interactable while the entry source's indexed component names an entry (one that names none is reset);
// a click hands the owner's indexed component to the panel and switches the editor to its path tool.
class ToolModeTwoButton final : public TargetedButton<IEditorSelectionSource>
{
    SCRIPT_CLASS(ToolModeTwoButton, TargetedButton<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<IndexedComponentHolder> targetPanel;
    Ref<Ostrevan::ValueNode<IndexedComponent>> entrySource;
};
} // namespace Brenvik

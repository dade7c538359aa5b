#pragma once
// The context menu's flip button of a level object's editor interface, usable while the flip tool can flip the owner
// object. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ObjectFlipTool;

// Interactable while the flip tool can flip the owner.
class FlipObjectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(FlipObjectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<ObjectFlipTool> flipTool;
};
} // namespace Brenvik

#pragma once
// The context menu's close button of a level object's editor interface. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class EditorInteractionState;

class CloseContextMenuButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(CloseContextMenuButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<EditorInteractionState> editorState;
};
} // namespace Brenvik

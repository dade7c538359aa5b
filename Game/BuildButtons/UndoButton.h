#pragma once
// The undo button: runs the bridge controller's undo. A menu button whose click runs one operation of another
// component; a reference resolved after the base button's initialisation and not found is logged then, and a
// click without it raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class BridgeController;

// Undo of the bridge's last group of building steps.
class UndoButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(UndoButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<BridgeController> construction;
};
} // namespace Brenvik

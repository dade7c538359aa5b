#pragma once
// The back button: the menu history's back step and the click sound. A menu button whose click runs one operation
// of another component; a reference resolved after the base button's initialisation and not found is logged then,
// and a click without it raises NullReferenceException. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class MenuHistory;

// The menu history's back step followed by the click sound (also with an empty history).
class BackButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(BackButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<MenuHistory> history;
    // The audio item id; scene data.
    Ref<System::String> clickSound;
};
} // namespace Brenvik

#pragma once
// A button whose click does nothing. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{

class NullButtonB final : public ButtonClickHandler
{
    SCRIPT_CLASS(NullButtonB, ButtonClickHandler)

public:
    void OnClick() override {}
};
} // namespace Brenvik

#pragma once
// A button whose click does nothing. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{

class NullButtonA final : public ButtonClickHandler
{
    SCRIPT_CLASS(NullButtonA, ButtonClickHandler)

public:
    void OnClick() override {}
};
} // namespace Brenvik

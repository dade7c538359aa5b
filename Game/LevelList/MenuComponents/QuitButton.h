#pragma once
// A button that quits the application. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class QuitButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(QuitButton, ButtonClickHandler)

public:
    void OnClick() override;
};
} // namespace Brenvik

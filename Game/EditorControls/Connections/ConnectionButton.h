#pragma once
// The base of the connection tool's buttons for the selected object's highlight element: the element source and the
// tool, both tracked, so a button re-evaluates whenever either reports a change. Main thread.
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
class ConnectionTool;
class IHighlightElementSource;

// The base of the three connection buttons: the element source and the tool, both tracked.
class ConnectionButton : public ButtonClickHandler
{
    SCRIPT_CLASS(ConnectionButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;

    Ref<IHighlightElementSource> selectionSource;
    Ref<ConnectionTool> connectionTool;
};
} // namespace Brenvik

#pragma once
// The connection tool's button that starts a connection from the selected object's highlight element. Main thread.
#include "Game/EditorControls/Connections/ConnectionButton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class BeginConnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(BeginConnectButton, ConnectionButton)

public:
    void OnClick() override;
};
} // namespace Brenvik

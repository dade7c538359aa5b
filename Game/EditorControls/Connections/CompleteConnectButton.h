#pragma once
// The connection tool's button that completes the open connection at the selected object's highlight element. Main
// thread.
#include "Game/EditorControls/Connections/ConnectionButton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
class CompleteConnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(CompleteConnectButton, ConnectionButton)

public:
    void OnClick() override;
};
} // namespace Brenvik

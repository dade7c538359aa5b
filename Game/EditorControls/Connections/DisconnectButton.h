#pragma once
// The connection tool's button that removes the connections of the selected object's highlight element. Main thread.
#include "Game/EditorControls/Connections/ConnectionButton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Brenvik
{
// Interactable exactly while the source is ready and its element has relations.
class DisconnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(DisconnectButton, ConnectionButton)

public:
    void OnRefresh() override;
    void OnClick() override;
};
} // namespace Brenvik

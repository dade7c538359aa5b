#pragma once
// The stored-bridge save button: stores the current bridge under the button's fixed name in the scene's bridge store
// (an empty bridge removes the entry). Without a level it does nothing. Main thread.
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/BuildButtons/StoredBridges/StoredBridgeButton.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StoredBridgeSaveButton final : public StoredBridgeButton
{
    SCRIPT_CLASS(StoredBridgeSaveButton, StoredBridgeButton)

public:
    void OnClick() override;
};
} // namespace Brenvik

#pragma once
// The stored-bridge load button: interactable only while the level source holds a level and the scene's bridge store
// holds the bridge under the button's fixed name, and loads it on a click. Without a level it does nothing. Main
// thread.
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/BuildButtons/StoredBridges/StoredBridgeButton.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StoredBridgeLoadButton final : public StoredBridgeButton
{
    SCRIPT_CLASS(StoredBridgeLoadButton, StoredBridgeButton)

public:
    void OnRefresh() override;
    void OnClick() override;
};
} // namespace Brenvik

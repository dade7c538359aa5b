#pragma once
// The stored-bridge buttons keep one bridge of the level under a fixed name in the scene's bridge store:
// the load button is interactable only while the level source holds a level and the store holds that
// entry, and loads it on a click; the save button stores the current bridge (an empty bridge removes
// the entry). Without a level neither button does anything. Main thread.
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
// The two buttons' shared part: the level source (the base's target) and the scene's bridge store.
class StoredBridgeButton : public TargetedButton<LevelSource>
{
    SCRIPT_CLASS(StoredBridgeButton, TargetedButton<LevelSource>)

public:
    SCRIPT_HIDDEN static constexpr const char* kStoredBridgeSlotName = "stored";

    Ref<System::Object> OnInitialize() override;
    bool get_HasLevel() { return target && target->get_HasLevel(); }

    Ref<NamedBridgeStore> store;
};

class StoredBridgeLoadButton final : public StoredBridgeButton
{
    SCRIPT_CLASS(StoredBridgeLoadButton, StoredBridgeButton)

public:
    void OnRefresh() override;
    void OnClick() override;
};

class StoredBridgeSaveButton final : public StoredBridgeButton
{
    SCRIPT_CLASS(StoredBridgeSaveButton, StoredBridgeButton)

public:
    void OnClick() override;
};
} // namespace Brenvik

#pragma once
// The two buttons' shared part: the level source (the base's target) and the scene's bridge store.
#include "Game/Bridge/Store/NamedBridgeStore.h"
#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StoredBridgeButton : public TargetedButton<LevelSource>
{
    SCRIPT_CLASS(StoredBridgeButton, TargetedButton<LevelSource>)

public:
    SCRIPT_HIDDEN static constexpr const char* kStoredBridgeSlotName = "stored";

    Ref<System::Object> OnInitialize() override;
    bool get_HasLevel() { return target && target->get_HasLevel(); }

    Ref<NamedBridgeStore> store;
};
} // namespace Brenvik

#pragma once
// SlotSource keeps the current level's records, re-read when the level source changes. Main thread.
#include "Game/Menus/Slots/SlotRecord.h"
#include "Game/Menus/Slots/SlotStore.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
class LevelSource;

class SlotSource final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotSource, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    Ref<System::Array<SlotRecord>> get_Slots();
    // None without a current level.
    Ref<SlotRecord> GetSlot(int32_t index);

    Ref<LevelSource> levelProvider;
    Ref<SlotStore> store;
    Ref<System::Array<SlotRecord>> cachedSlots;
};
} // namespace Brenvik

#pragma once
// SlotStore keeps, for every level (the key is the level's catalogue entry), exactly ten records (an entry of another
// length is replaced by ten empty ones on first use; a level without an entry gets one). Main thread.
#include "Game/Menus/Slots/SlotEntry.h"
#include "Game/Menus/Slots/SlotRecord.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class SlotStore final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(SlotStore, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kSlotCount = 10;

    void Ctor();
    Ref<System::Array<SlotRecord>> GetSlots(Ref<System::Object> key);

    Ref<System::Collections::Generic::List<SlotEntry>> entries;
    Ref<System::Collections::Generic::List<SlotEntry>> otherEntries;
};
} // namespace Brenvik

/*
 * Keeps the list of cargo places and counts the empty ones.
 */
#include "Game/Vehicles/CargoHold.h"

#include "Game/Vehicles/CargoSlot.h"

namespace Brenvik
{
void CargoHold::Ctor()
{
    slots = ScriptRuntime::New<System::Collections::Generic::List<CargoSlot>>();
}

int32_t CargoHold::get_SlotCount()
{
    // A missing list counts as zero slots, which also keeps the loop in CountUnfilled from
    // touching it.
    return slots ? slots->Count() : 0;
}

int32_t CargoHold::CountUnfilled()
{
    int32_t count = 0;
    // Null entries count in get_SlotCount but not here.
    for (int32_t i = 0; i < get_SlotCount(); ++i)
        if ((*slots)[i] && !(*slots)[i]->filled)
            ++count;
    return count;
}

void CargoHold::AddSlot(bool filled)
{
    Ref<CargoSlot> slot = ScriptRuntime::New<CargoSlot>();
    slot->filled = filled;
    slots->Add(slot);
}
} // namespace Brenvik

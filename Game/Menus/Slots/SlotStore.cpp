/*
 * Finds or makes a level's entry by a linear search, then makes sure it holds a full array before
 * handing it out.
 */
#include "Game/Menus/Slots/SlotStore.h"

#include "Game/Menus/Slots/SlotEntry.h"
#include "Game/Menus/Slots/SlotRecord.h"

namespace Brenvik
{
void SlotStore::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<SlotEntry>>();
    otherEntries = ScriptRuntime::New<System::Collections::Generic::List<SlotEntry>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Array<SlotRecord>> SlotStore::GetSlots(Ref<System::Object> key)
{
    Ref<SlotEntry> entry;
    for (int32_t i = 0; i < entries->Count() && !entry; ++i)
    {
        Ref<SlotEntry> candidate = (*entries)[i];
        // Comparing the references first also lets a null key find its entry. The first match ends
        // the loop.
        if (candidate && (candidate->key.Get() == key.Get() || (candidate->key && candidate->key->Equals(key.Get()))))
            entry = candidate;
    }
    if (!entry)
    {
        entry = ScriptRuntime::New<SlotEntry>();
        entry->key = key;
        entries->Add(entry);
    }
    // Callers share this array, so a changed record shows everywhere. One of 9 records is dropped
    // whole.
    if (entry->slots && entry->slots->Length() == kSlotCount)
        return entry->slots;
    entry->slots = System::Array<SlotRecord>::New(kSlotCount);
    for (int32_t i = 0; i < kSlotCount; ++i)
        (*entry->slots)[i] = ScriptRuntime::New<SlotRecord>();
    return entry->slots;
}
} // namespace Brenvik

/*
 * Carries slot data from a store to an image. SlotStore keeps one fixed-length record array per
 * key, SlotSource caches the array of the current level, and SlotImage draws one record of it at
 * each refresh. The arrays are handed out by reference, so a change to a record is visible to
 * every holder of that array.
 */
#include "Game/Menus/SlotImages.h"

#include "Game/LevelState/LevelSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UI/Image.h"

namespace Brenvik
{
void SlotStore::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<SlotEntry>>();
    otherEntries = ScriptRuntime::New<System::Collections::Generic::List<SlotEntry>>();
    Ostrevan::ExtendedBehaviour::Ctor();
}

// Finds the key's entry by a linear search or adds one, so asking for an unknown key changes the
// store.
Ref<System::Array<SlotRecord>> SlotStore::GetSlots(Ref<System::Object> key)
{
    Ref<SlotEntry> entry;
    for (int32_t i = 0; i < entries->Count() && !entry; ++i)
    {
        Ref<SlotEntry> candidate = (*entries)[i];
        // Identity is tested first, which lets a null key match an entry with a null key; Equals
        // then covers distinct but equal objects.
        if (candidate && (candidate->key.Get() == key.Get() || (candidate->key && candidate->key->Equals(key.Get()))))
            entry = candidate;
    }
    if (!entry)
    {
        entry = ScriptRuntime::New<SlotEntry>();
        entry->key = key;
        entries->Add(entry);
    }
    // An array of another length is replaced below by fresh records, dropping its contents, so
    // callers can count on kSlotCount elements.
    if (entry->slots && entry->slots->Length() == kSlotCount)
        return entry->slots;
    entry->slots = System::Array<SlotRecord>::New(kSlotCount);
    for (int32_t i = 0; i < kSlotCount; ++i)
        (*entry->slots)[i] = ScriptRuntime::New<SlotRecord>();
    return entry->slots;
}

Ref<System::Object> SlotSource::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<LevelSource>(this, levelProvider),
                                     ResolveComponent<SlotStore>(this, store));
}

void SlotSource::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // A change of level reaches the cache here; while no level is ready, the previous array stays.
    if (levelProvider && levelProvider->get_HasLevel() &&
        Ostrevan::DependencyReadiness::IsDependencyReady(this, levelProvider))
        cachedSlots = store->GetSlots(levelProvider->get_CurrentLevel());
}

Ref<System::Array<SlotRecord>> SlotSource::get_Slots()
{
    // Fills the cache when a slot is asked for before the first successful refresh; the caller
    // must have made sure of a level, as GetSlot does.
    if (!cachedSlots)
        cachedSlots = store->GetSlots(levelProvider->get_CurrentLevel());
    return cachedSlots;
}

Ref<SlotRecord> SlotSource::GetSlot(int32_t index)
{
    if (!levelProvider || !levelProvider->get_HasLevel())
        return {};
    return (*get_Slots())[index];
}

Ref<System::Object> SlotImage::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> SlotImage::Initialize()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<SlotSource>(this, source));
    // Taken after the lookups, so a refresh before this point finds no image and draws nothing.
    image = GetComponent<QuarnEngine::UI::Image>();
}

void SlotImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Ref<SlotRecord> slot = source ? source->GetSlot(slotIndex) : Ref<SlotRecord>();
    // Returning here leaves the earlier sprite and colour showing rather than clearing them.
    if (!slot || !slot->icon || !image)
        return;
    image->set_sprite(slot->icon->sprite);
    image->set_color(slot->highlighted ? highlightColor : normalColor);
}
} // namespace Brenvik

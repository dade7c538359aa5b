/*
 * Stands between the level source and the slot images: a refresh takes the current level's array
 * from the store, and readers share that array.
 */
#include "Game/Menus/Slots/SlotSource.h"

#include "Game/LevelState/LevelSource.h"
#include "Game/Menus/Slots/SlotRecord.h"
#include "Game/Menus/Slots/SlotStore.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> SlotSource::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<LevelSource>(this, levelProvider),
                                     ResolveComponent<SlotStore>(this, store));
}

void SlotSource::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Without a ready level the old array stays cached, which is why GetSlot asks for a level
    // itself first.
    if (levelProvider && levelProvider->get_HasLevel() &&
        Ostrevan::DependencyReadiness::IsDependencyReady(this, levelProvider))
        cachedSlots = store->GetSlots(levelProvider->get_CurrentLevel());
}

Ref<System::Array<SlotRecord>> SlotSource::get_Slots()
{
    // Serves a reader that comes before the first refresh with a level.
    if (!cachedSlots)
        cachedSlots = store->GetSlots(levelProvider->get_CurrentLevel());
    return cachedSlots;
}

Ref<SlotRecord> SlotSource::GetSlot(int32_t index)
{
    if (!levelProvider || !levelProvider->get_HasLevel())
        return {};
    // The index is not checked here; 0 to 9 are valid.
    return (*get_Slots())[index];
}
} // namespace Brenvik

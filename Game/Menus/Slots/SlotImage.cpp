/*
 * Finds the slot source and the image beside it, then at each refresh puts one slot's sprite and
 * tint on that image.
 */
#include "Game/Menus/Slots/SlotImage.h"

#include "Game/Menus/Slots/SlotRecord.h"
#include "Game/Menus/Slots/SlotSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/UI/Image.h"

namespace Brenvik
{
Ref<System::Object> SlotImage::OnInitialize()
{
    return Initialize();
}

Ref<System::Collections::IEnumerator> SlotImage::Initialize()
{
    // The image is fetched only once the yielded set is done, so a refresh that comes earlier
    // finds none and changes nothing.
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<SlotSource>(this, source));
    image = GetComponent<QuarnEngine::UI::Image>();
}

void SlotImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    Ref<SlotRecord> slot = source ? source->GetSlot(slotIndex) : Ref<SlotRecord>();
    if (!slot || !slot->icon || !image)
        return;
    image->set_sprite(slot->icon->sprite);
    image->set_color(slot->highlighted ? highlightColor : normalColor);
}
} // namespace Brenvik

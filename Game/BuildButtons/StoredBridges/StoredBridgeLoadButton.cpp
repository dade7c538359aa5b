/*
 * Evaluates the same level and store condition on refresh and on click. The refresh also looks for
 * the entry; the click leaves that to RestoreEntry.
 */
#include "Game/BuildButtons/StoredBridges/StoredBridgeLoadButton.h"

#include "Game/BuildButtons/StoredBridges/StoredBridgeButton.h"
#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
void StoredBridgeLoadButton::OnRefresh()
{
    StoredBridgeButton::OnRefresh();
    if (button)
        button->set_interactable(get_HasLevel() && store &&
                                 store->FindEntry(System::String::FromUtf8(kStoredBridgeSlotName)));
}

void StoredBridgeLoadButton::OnClick()
{
    if (get_HasLevel() && store)
        store->RestoreEntry(System::String::FromUtf8(kStoredBridgeSlotName));
}
} // namespace Brenvik

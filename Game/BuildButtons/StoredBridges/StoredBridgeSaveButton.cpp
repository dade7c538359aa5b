/*
 * Checks level and store at the click itself, since no refresh here disables the button.
 */
#include "Game/BuildButtons/StoredBridges/StoredBridgeSaveButton.h"

#include "ScriptAPI/UI/Button.h"

namespace Brenvik
{
void StoredBridgeSaveButton::OnClick()
{
    if (get_HasLevel() && store)
        store->StoreBridge(System::String::FromUtf8(kStoredBridgeSlotName));
}
} // namespace Brenvik

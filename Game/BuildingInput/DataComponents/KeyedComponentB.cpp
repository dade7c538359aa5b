/*
 * Gives the key the shared default before the base constructor runs.
 */
#include "Game/BuildingInput/DataComponents/KeyedComponentB.h"

#include "Game/BuildingInput/DataComponents/DataComponentDefaults.h"

namespace Brenvik
{
void KeyedComponentB::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik

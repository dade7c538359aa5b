/*
 * Sets the key to the shared default, then runs the base constructor.
 */
#include "Game/BuildingInput/DataComponents/KeyedComponentA.h"

#include "Game/BuildingInput/DataComponents/DataComponentDefaults.h"

namespace Brenvik
{
void KeyedComponentA::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik

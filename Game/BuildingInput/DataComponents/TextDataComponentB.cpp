/*
 * Sets both strings to the shared defaults before handing over to the base constructor.
 */
#include "Game/BuildingInput/DataComponents/TextDataComponentB.h"

#include "Game/BuildingInput/DataComponents/DataComponentDefaults.h"

namespace Brenvik
{
void TextDataComponentB::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    text = System::String::FromUtf8(DataComponentDefaults::kText);
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik

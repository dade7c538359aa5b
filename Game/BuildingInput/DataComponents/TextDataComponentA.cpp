/*
 * Fills key and text from the shared defaults, then runs the base constructor.
 */
#include "Game/BuildingInput/DataComponents/TextDataComponentA.h"

#include "Game/BuildingInput/DataComponents/DataComponentDefaults.h"

namespace Brenvik
{
void TextDataComponentA::Ctor()
{
    key = System::String::FromUtf8(DataComponentDefaults::kSharedKey);
    text = System::String::FromUtf8(DataComponentDefaults::kText);
    Ostrevan::ExtendedBehaviour::Ctor();
}
} // namespace Brenvik

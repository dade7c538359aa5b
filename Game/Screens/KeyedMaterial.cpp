/*
 * Makes an entry from its key; the material starts out null.
 */
#include "Game/Screens/KeyedMaterial.h"

namespace Brenvik
{
void KeyedMaterial::Ctor() {}

void KeyedMaterial::Ctor(Ref<System::String> entryKey)
{
    key = entryKey;
}
} // namespace Brenvik

/*
 * Starts the font table with an empty list, so early lookups find nothing.
 */
#include "Game/Settings/FontTable.h"

#include "Game/Settings/FontTableEntry.h"

namespace Brenvik
{
void FontTable::Ctor()
{
    fonts = ScriptRuntime::New<System::Collections::Generic::List<FontTableEntry>>();
    Ostrevan::Singleton<FontTable>::Ctor();
}
} // namespace Brenvik

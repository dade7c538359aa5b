/*
 * Fills a new profile with one entry for each code in kDefaultCommands, leaving the glyphs null to
 * be assigned later.
 */
#include "Game/Options/Glyphs/InputGlyphProfile.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Options/Glyphs/InputGlyphEntry.h"
#include "Game/Options/ResetProgressButton.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace Brenvik
{
using Ostrevan::Platform;

void InputGlyphProfile::Ctor()
{
    entries = ScriptRuntime::New<System::Collections::Generic::List<InputGlyphEntry>>();
    // The codes 0 to 12 occur once each; the first entry gets 8 and the last gets 1.
    for (int32_t command : kDefaultCommands)
    {
        Ref<InputGlyphEntry> entry = ScriptRuntime::New<InputGlyphEntry>();
        entry->command = command;
        entries->Add(entry);
    }
}
} // namespace Brenvik

/*
 * Answers which glyph shows a command, in two stages: SelectProfile settles on one profile for the
 * running platform, then GetGlyph searches that profile's entries. The choice is kept in static
 * members, so later lookups go straight to the chosen profile until ForgetChoice clears it.
 */
#include "Game/Options/Glyphs/InputGlyphTable.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Options/Glyphs/InputGlyph.h"
#include "Game/Options/Glyphs/InputGlyphEntry.h"
#include "Game/Options/Glyphs/InputGlyphProfile.h"
#include "Game/Options/ResetProgressButton.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace Brenvik
{
using Ostrevan::Platform;

void InputGlyphTable::Ctor()
{
    Ostrevan::Singleton<InputGlyphTable>::Ctor();
    profiles = ScriptRuntime::New<System::Collections::Generic::List<InputGlyphProfile>>();
    profiles->Add(ScriptRuntime::New<InputGlyphProfile>());
}

Ref<InputGlyphProfile> InputGlyphTable::FirstFor(const Ref<InputGlyphTable>& table, int32_t platform)
{
    for (const Ref<InputGlyphProfile>& profile : *table->profiles)
        if (profile && profile->platform == platform)
            return profile;
    return Ref<InputGlyphProfile>();
}

void InputGlyphTable::SelectProfile()
{
    if (profileChosen)
        return;
    // The flag is set before the work: if a step below throws, later calls return at once with
    // currentProfile null, and GetGlyph then answers null.
    profileChosen = true;
    const Platform platform = Ostrevan::PlatformUtility::CurrentPlatform();
    Ref<InputGlyphTable> table = get_Instance();
    // An Android model without the pad text skips the lookup, even if the table has an Android
    // profile, and ends at the table's first profile. A model named "QuarnPad 2" gives index 0,
    // which counts as found.
    if (platform != Platform::Android)
        currentProfile = FirstFor(table, static_cast<int32_t>(platform));
    else if (QuarnEngine::SystemInfo::GetDeviceModel()->IndexOf(System::String::FromUtf8(kPadModelText).Get()) >= 0)
        currentProfile = FirstFor(table, static_cast<int32_t>(Platform::Android));
    if (currentProfile)
        return;
    if (table->profiles->Count() == 0)
        ScriptRuntime::ThrowInvalidOperation("Sequence contains no elements");
    currentProfile = (*table->profiles)[0];
}

Ref<InputGlyph> InputGlyphTable::GetGlyph(int32_t command)
{
    SelectProfile();
    if (!currentProfile)
        return Ref<InputGlyph>();
    for (const Ref<InputGlyphEntry>& entry : *currentProfile->entries)
        if (entry && entry->command == command)
            return entry->glyph;
    return Ref<InputGlyph>();
}

void InputGlyphTable::ForgetChoice()
{
    // Clearing the flag alone would not do: on Android without the pad text SelectProfile assigns
    // nothing before its null test, and the old profile would stay chosen.
    currentProfile = Ref<InputGlyphProfile>();
    profileChosen = false;
}
} // namespace Brenvik

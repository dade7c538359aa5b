/*
 * Picks a glyph list for the running platform and shows the glyphs of input commands on UI images.
 * The three image components differ in where the command comes from: a field, a menu button read
 * once, or the reset-progress button read at each refresh. They all go through ShowCommandGlyph to
 * InputGlyphTable::GetGlyph, which has one profile chosen on first use and kept in static members.
 */
#include "Game/Options/InputGlyphs.h"

#include "Game/Menus/ButtonClickHandler.h"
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
    for (int32_t command : kDefaultCommands)
    {
        Ref<InputGlyphEntry> entry = ScriptRuntime::New<InputGlyphEntry>();
        entry->command = command;
        entries->Add(entry);
    }
}

// A new table starts with one default profile, so the fallback in SelectProfile has an element to
// take.
void InputGlyphTable::Ctor()
{
    Ostrevan::Singleton<InputGlyphTable>::Ctor();
    profiles = ScriptRuntime::New<System::Collections::Generic::List<InputGlyphProfile>>();
    profiles->Add(ScriptRuntime::New<InputGlyphProfile>());
}

// The first match wins, and a second profile for the same platform is not reached. Null means no
// match, which sends SelectProfile to its fallback.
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
    // Marked as chosen before anything can fail, so a failed choice is not tried again until
    // ForgetChoice; GetGlyph returns null in the meantime.
    profileChosen = true;
    const Platform platform = Ostrevan::PlatformUtility::CurrentPlatform();
    Ref<InputGlyphTable> table = get_Instance();
    // On Android the platform alone does not decide: the device model must also contain the pad
    // text, at index 0 or later, before the Android profile is looked up.
    if (platform != Platform::Android)
        currentProfile = FirstFor(table, static_cast<int32_t>(platform));
    else if (QuarnEngine::SystemInfo::GetDeviceModel()->IndexOf(System::String::FromUtf8(kPadModelText).Get()) >= 0)
        currentProfile = FirstFor(table, static_cast<int32_t>(Platform::Android));
    if (currentProfile)
        return;
    if (table->profiles->Count() == 0)
        ScriptRuntime::ThrowInvalidOperation("Sequence contains no elements");
    // The fallback goes by position, so the order of the profiles matters: with profiles for
    // platforms 3 and 7 and a running platform 5, the one for 3 is used.
    currentProfile = (*table->profiles)[0];
}

Ref<InputGlyph> InputGlyphTable::GetGlyph(int32_t command)
{
    SelectProfile();
    if (!currentProfile)
        return Ref<InputGlyph>();
    // An entry that matches but has no glyph ends the search with null, even if a later entry for
    // the same command has one.
    for (const Ref<InputGlyphEntry>& entry : *currentProfile->entries)
        if (entry && entry->command == command)
            return entry->glyph;
    return Ref<InputGlyph>();
}

void InputGlyphTable::ForgetChoice()
{
    // The profile has to go together with the flag, because SelectProfile does not overwrite it on
    // an Android device without the pad text.
    currentProfile = Ref<InputGlyphProfile>();
    profileChosen = false;
}

void ShowCommandGlyph(const Ref<QuarnEngine::UI::Image>& image, int32_t command)
{
    Ref<InputGlyph> glyph = InputGlyphTable::GetGlyph(command);
    Ref<QuarnEngine::Sprite> sprite = glyph->sprite; // no glyph: NullReferenceException, nothing changed
    image->set_sprite(sprite);
    image->set_material(glyph->material);
}

Ref<System::Object> CommandGlyphImage::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> CommandGlyphImage::InitializeSteps()
{
    co_yield Ostrevan::ExtendedBehaviour::OnInitialize();
    ShowCommandGlyph(GetComponent<QuarnEngine::UI::Image>(), command);
}

Ref<System::Object> ButtonCommandGlyphImage::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ButtonCommandGlyphImage::InitializeSteps()
{
    // Filled by ResolveComponent during the wait, so it may be read only after the co_yield.
    Ref<ButtonClickHandler> button;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ButtonClickHandler>(this, button)));
    const int32_t command = static_cast<int32_t>(button->inputCommand);
    ShowCommandGlyph(GetComponent<QuarnEngine::UI::Image>(), command);
}

Ref<System::Object> RequestedCommandGlyphImage::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> RequestedCommandGlyphImage::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ResetProgressButton>(this, source)));
    image = GetComponent<QuarnEngine::UI::Image>();
}

// Runs the lookup again at each refresh, since the requested command can differ from the one shown
// before; image and source come from InitializeSteps.
void RequestedCommandGlyphImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    ShowCommandGlyph(image, source->get_requestedCommand());
}
} // namespace Brenvik

/*
 * Waits for the base routine and for a ButtonClickHandler, then hands that button's command to
 * ShowCommandGlyph. The command is read once, so a later change of inputCommand does not reach the
 * image.
 */
#include "Game/Options/Glyphs/ButtonCommandGlyphImage.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Options/Glyphs/CommandGlyphImage.h"
#include "Game/Options/ResetProgressButton.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace Brenvik
{
using Ostrevan::Platform;

Ref<System::Object> ButtonCommandGlyphImage::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

Ref<System::Collections::IEnumerator> ButtonCommandGlyphImage::InitializeSteps()
{
    // A local is enough, because it lives on in the coroutine across the wait and is not needed
    // after the command is read.
    Ref<ButtonClickHandler> button;
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      Ref<System::Object>(ResolveComponent<ButtonClickHandler>(this, button)));
    const int32_t command = static_cast<int32_t>(button->inputCommand);
    ShowCommandGlyph(GetComponent<QuarnEngine::UI::Image>(), command);
}
} // namespace Brenvik

/*
 * Follows the command that a ResetProgressButton asks for. Initialisation resolves the button and
 * caches the image; OnRefresh then reads the requested command anew, so no command is remembered
 * between refreshes. It uses source and image without a null test and therefore relies on
 * InitializeSteps having finished.
 */
#include "Game/Options/Glyphs/RequestedCommandGlyphImage.h"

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

void RequestedCommandGlyphImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    ShowCommandGlyph(image, source->get_requestedCommand());
}
} // namespace Brenvik

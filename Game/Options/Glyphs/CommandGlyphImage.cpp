/*
 * Looks up a command's glyph and puts it on an image. The component does this once for its own
 * command field, after the base routine; setting the field later changes nothing on the image.
 * ShowCommandGlyph is a free function, so that other components can use it with commands from
 * elsewhere.
 */
#include "Game/Options/Glyphs/CommandGlyphImage.h"

#include "Game/Menus/ButtonClickHandler.h"
#include "Game/Options/Glyphs/InputGlyph.h"
#include "Game/Options/Glyphs/InputGlyphTable.h"
#include "Game/Options/ResetProgressButton.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "ScriptAPI/Core/SystemInfo.h"

namespace Brenvik
{
using Ostrevan::Platform;

void ShowCommandGlyph(const Ref<QuarnEngine::UI::Image>& image, int32_t command)
{
    Ref<InputGlyph> glyph = InputGlyphTable::GetGlyph(command);
    Ref<QuarnEngine::Sprite> sprite = glyph->sprite; // no glyph: NullReferenceException, nothing changed
    image->set_sprite(sprite);
    // A null sprite or material of an existing glyph is passed on as it is.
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
} // namespace Brenvik

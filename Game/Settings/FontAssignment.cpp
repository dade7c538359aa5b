/*
 * Looks up its key in the scene's font table each time it is enabled and puts the font found on
 * the text beside it.
 */
#include "Game/Settings/FontAssignment.h"

#include "Game/Settings/FontTable.h"
#include "Game/Settings/FontTableEntry.h"

namespace Brenvik
{
void FontAssignment::OnEnable()
{
    Ostrevan::ExtendedBehaviour::OnEnable();
    // Tested first, so get_Instance is not called when there is no table.
    if (!FontTable::DoesInstanceExist())
        return;
    Ref<Veldtype::VLD_FontAsset> font = FindFont(FontTable::get_Instance(), key);
    if (font.IsNull())
        return;
    if (Ref<Veldtype::VLD_Text> text = GetComponent<Veldtype::VLD_Text>())
        text->set_font(font);
}

Ref<Veldtype::VLD_FontAsset> FontAssignment::FindFont(Ref<FontTable> table, Ref<System::String> key)
{
    if (!table || table->fonts.IsNull())
        return Ref<Veldtype::VLD_FontAsset>();
    for (int32_t i = 0; i < table->fonts->Count(); ++i)
    {
        Ref<FontTableEntry> entry = (*table->fonts)[i];
        // The first equal key ends the search even if its font is null; a later duplicate is not
        // tried.
        if (!entry.IsNull() && System::String::Equals(entry->key.Get(), key.Get()))
            return entry->font;
    }
    return Ref<Veldtype::VLD_FontAsset>();
}
} // namespace Brenvik

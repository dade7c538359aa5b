/*
 * Gives access to one shared settings asset and derives from it the replacement glyph code and the
 * line-breaking sets. Every accessor goes through get_instance, which loads the asset when none is
 * held; a failed load leaves the slot null, so the next call tries again. The line-breaking table
 * hangs on the settings object itself, so installing another instance brings its own table.
 */
#include "Packages/Veldtype/assets/VLD_Settings.h"

#include "Packages/Veldtype/util/VLD_ResourcePaths.h"
#include "ScriptAPI/Core/Resources.h"

namespace Veldtype
{
using ScriptRuntime::Ref;

Ref<VLD_Settings> VLD_Settings::get_instance()
{
    if (s_instance.IsNull())
        s_instance = QuarnEngine::Resources::Load<VLD_Settings>(System::String::FromUtf8(VLD_ResourcePaths::kSettings));
    return s_instance;
}

Ref<VLD_Settings> VLD_Settings::LoadDefaultSettings()
{
    if (s_instance.IsNull())
    {
        Ref<VLD_Settings> loaded =
            QuarnEngine::Resources::Load<VLD_Settings>(System::String::FromUtf8(VLD_ResourcePaths::kSettings));
        if (!loaded.IsNull())
            s_instance = loaded;
    }
    return s_instance;
}

Ref<VLD_Settings> VLD_Settings::GetSettings()
{
    return get_instance();
}

Ref<VLD_FontAsset> VLD_Settings::GetFontAsset()
{
    Ref<VLD_Settings> settings = get_instance();
    return settings.IsNull() ? nullptr : settings->m_defaultFontAsset;
}

Ref<VLD_SpriteAsset> VLD_Settings::GetSpriteAsset()
{
    Ref<VLD_Settings> settings = get_instance();
    return settings.IsNull() ? nullptr : settings->m_defaultSpriteAsset;
}

Ref<VLD_StyleSheet> VLD_Settings::GetStyleSheet()
{
    Ref<VLD_Settings> settings = get_instance();
    return settings.IsNull() ? nullptr : settings->m_defaultStyleSheet;
}

Ref<System::String> VLD_Settings::get_version()
{
    return System::String::FromUtf8(VLD_ResourcePaths::kSettingsVersion);
}

int32_t VLD_Settings::MissingGlyphCode()
{
    const int32_t stored = get_missingGlyphReplacement();
    return stored == 0 ? kDefaultMissingGlyph : stored;
}

// Needs a loaded asset. The rebuild fills the table on the same shared instance, so the local
// reference sees it afterwards. An existing table is returned as it is; changed text assets show
// up only after LoadLineBreakingRules runs again.
Ref<VLD_LineBreakingTable> VLD_Settings::get_lineBreakingTable()
{
    Ref<VLD_Settings> settings = get_instance();
    if (settings->m_lineBreakingTable.IsNull())
        LoadLineBreakingRules();
    return settings->m_lineBreakingTable;
}

void VLD_Settings::LoadLineBreakingRules()
{
    Ref<VLD_Settings> settings = get_instance();
    if (settings.IsNull())
        return;
    // The table object is reused on a reload: code holding the table sees the new sets, code
    // holding one of the old sets does not.
    if (settings->m_lineBreakingTable.IsNull())
        settings->m_lineBreakingTable = ScriptRuntime::New<VLD_LineBreakingTable>();
    settings->m_lineBreakingTable->noBreakAfter = GetCharacters(settings->m_noBreakAfterCharactersAsset);
    settings->m_lineBreakingTable->noBreakBefore = GetCharacters(settings->m_noBreakBeforeCharactersAsset);
}

Ref<VLD_LineBreakingTable::CharacterSet> VLD_Settings::GetCharacters(Ref<QuarnEngine::TextAsset> file)
{
    Ref<VLD_LineBreakingTable::CharacterSet> set = ScriptRuntime::New<VLD_LineBreakingTable::CharacterSet>();
    // A missing asset gives an empty set: nothing is kept from breaking.
    if (file.IsNull())
        return set;
    for (char16_t unit : file->get_text()->View())
        if (!set->ContainsKey(unit))
            set->Add(unit, unit);
    return set;
}

// Both ends of each range count: 0xD7A3 is accepted, while 0xD7A4 falls in the gap before 0xD7B0
// and is not. Halfwidth Hangul forms lie outside these ranges.
bool VLD_Settings::IsHangul(int32_t code)
{
    return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x3130 && code <= 0x318F) ||
           (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7A3) ||
           (code >= 0xD7B0 && code <= 0xD7FF);
}
} // namespace Veldtype

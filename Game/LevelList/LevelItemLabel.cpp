/*
 * Builds a level item's label text as a number, a title or both, chosen by mode. Format takes the
 * model from the entry view, and a missing view or item gives the empty text. Items that are not
 * levels get a replacement text, so the level is tested for null in each mode that uses it.
 */
#include "Game/LevelList/LevelItemLabel.h"

#include "Game/LevelList/LevelItemQueries.h"
#include "Game/Localization/LocalizationService.h"
#include "Game/Menus/LevelStartTexts.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
Ref<System::Object> LevelItemLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<EntryView>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> LevelItemLabel::Format(Ref<EntryView> from)
{
    Ref<PlayableEntry> item = from ? from->get_Model() : Ref<PlayableEntry>();
    if (item.IsNull())
        return System::String::Empty();
    Ref<LevelEntry> level = LevelItemQueries::AsLevel(Ref<System::Object>(item.Get()));
    switch (mode)
    {
    case kNumber:
        return level ? CatalogEntry::FormatNumber(LevelStartTexts::kLevelNumberFormat, level->get_SequenceNumber())
                     : SCRIPT_STR(LevelStartTexts::kNoLevelNumber);
    case kTitle:
    case kNumberAndTitle: {
        // In both title modes an item that is not a level shows its bare id, with no number or
        // separator.
        if (!level)
            return item->get_Id();
        // Without a text service the key is the best text there is.
        Ref<System::String> title = texts ? texts->Localize(level->get_TextKey()) : level->get_TextKey();
        if (mode == kTitle)
            return title;
        // With the number text 7 and the title Harbor, the result is 7, the separator, then
        // Harbor.
        Ref<System::String> prefix =
            System::String::Concat(level->get_NumberText().Get(), SCRIPT_STR(LevelStartTexts::kTitleSeparator).Get());
        return System::String::Concat(prefix.Get(), title.Get());
    }
    default:
        return System::String::Empty();
    }
}
} // namespace Brenvik

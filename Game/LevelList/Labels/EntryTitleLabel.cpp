/*
 * Turns the source's current entry into a translated title, with the text service's lookup joined
 * to the base label's initialization.
 */
#include "Game/LevelList/Labels/EntryTitleLabel.h"

#include "Game/LevelList/Labels/TranslatedText.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
Ref<System::Object> EntryTitleLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<IEntrySource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> EntryTitleLabel::Format(Ref<IEntrySource> from)
{
    if (hideText)
        return System::String::Empty();
    // A missing source gives a null entry, and that a null key, which TranslatedText::Of turns
    // into the empty text.
    Ref<PlayableEntry> entry = from ? from->get_CurrentEntry() : Ref<PlayableEntry>();
    return TranslatedText::Of(texts, entry ? entry->get_TextKey() : Ref<System::String>());
}
} // namespace Brenvik

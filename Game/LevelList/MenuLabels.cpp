/*
 * Two labels share one key lookup and differ in where the key comes from: a holder's field or the
 * current entry. Their initialization joins the base's routine with the resolution of the text
 * service. Format reads the source anew at each call, so it shows the key held at that time.
 */
#include "Game/LevelList/MenuLabels.h"

#include "Game/Localization/LocalizationService.h"

namespace Brenvik
{
namespace
{
// The key's text in the service; the key itself without a service; the empty text without a key.
Ref<System::String> Translated(const Ref<LocalizationService>& texts, const Ref<System::String>& key)
{
    if (System::String::IsNullOrEmpty(key.Get()))
        return System::String::Empty();
    return texts ? texts->Localize(key) : key;
}
} // namespace

void TextKeyHolder::set_Key(Ref<System::String> value)
{
    // Stored before the notification, so a label that formats during it reads the new key.
    key = value;
    NotifyChanged();
}

Ref<System::Object> TextKeyLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<TextKeyHolder>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> TextKeyLabel::Format(Ref<TextKeyHolder> from)
{
    // A null source becomes a null key, which Translated turns into the empty text.
    return Translated(texts, from ? from->get_Key() : Ref<System::String>());
}

Ref<System::Object> EntryTitleLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<IEntrySource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> EntryTitleLabel::Format(Ref<IEntrySource> from)
{
    if (hideText)
        return System::String::Empty();
    Ref<PlayableEntry> entry = from ? from->get_CurrentEntry() : Ref<PlayableEntry>();
    return Translated(texts, entry ? entry->get_TextKey() : Ref<System::String>());
}
} // namespace Brenvik

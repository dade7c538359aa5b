/*
 * Shows the translation of the holder's key; a missing source is passed on as a null key, which
 * TranslatedText::Of answers with the empty text before it looks at texts.
 */
#include "Game/LevelList/Labels/TextKeyLabel.h"

#include "Game/LevelList/Labels/TranslatedText.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
Ref<System::Object> TextKeyLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<TextKeyHolder>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, texts));
}

Ref<System::String> TextKeyLabel::Format(Ref<TextKeyHolder> from)
{
    return TranslatedText::Of(texts, from ? from->get_Key() : Ref<System::String>());
}
} // namespace Brenvik

/*
 * Turns a kind into text in two steps: the derived label chooses the key through KeyOf, then the
 * text table localizes it.
 */
#include "Game/EditorTools/KindPalette/KindTextLabel.h"

#include "Game/Localization/LocalizationService.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
Ref<System::Object> KindTextLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<KindSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, textTable));
}

Ref<System::String> KindTextLabel::Format(Ref<KindSource> from)
{
    // This check must precede KeyOf, whose overrides read a field of the kind without testing it
    // for null.
    if (!KindSourceReadiness::HoldsValue(from))
        return System::String::Empty();
    Ref<System::String> key = KeyOf(from->get_Value());
    return textTable ? textTable->Localize(key) : key;
}
} // namespace Brenvik

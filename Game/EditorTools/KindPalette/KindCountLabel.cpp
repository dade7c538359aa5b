/*
 * Writes a count against a limit, such as "3 / 10", for the kind that the kind source holds. A
 * refresh first looks at the kind's own limit and may switch the label off; otherwise it passes to
 * the bound label's refresh. Format then takes both numbers from the registry by the kind's id.
 */
#include "Game/EditorTools/KindPalette/KindCountLabel.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Brenvik
{
void KindCountLabel::Ctor()
{
    textBuilder = ScriptRuntime::New<TextBuilder>(kTextCapacity);
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> KindCountLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<EditorObjectRegistry>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<KindSource>(this, kindSource));
}

void KindCountLabel::OnRefresh()
{
    // Returning here also skips the base refresh, so a label that was just switched off gets no
    // further work.
    if (KindSourceReadiness::HoldsValue(kindSource) && kindSource->get_Value()->limit == 0)
    {
        get_gameObject()->SetActive(false);
        return;
    }
    BoundLabel<EditorObjectRegistry>::OnRefresh();
}

Ref<System::String> KindCountLabel::Format(Ref<EditorObjectRegistry> from)
{
    if (!from || !KindSourceReadiness::HoldsValue(kindSource))
        return System::String::Empty();
    const EditorObjectKindId id = kindSource->get_Value()->id;
    const int32_t limit = from->Limit(id);
    if (limit == 0)
        return System::String::Empty();
    // The builder is reused between calls, so without this reset the new text would be appended to
    // the previous one.
    textBuilder->set_Length(0);
    textBuilder->Append(from->Count(id));
    textBuilder->Append(SCRIPT_STR(kSeparator));
    textBuilder->Append(limit);
    return textBuilder->ToString();
}
} // namespace Brenvik

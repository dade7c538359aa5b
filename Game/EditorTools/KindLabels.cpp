/*
 * Fills the palette item's texts and icon from the kind or variant its source currently holds.
 * Each OnInitialize joins the base routine with the resolution of one more dependency, and the
 * refresh and format methods check that their source is ready before reading it. The text labels
 * share one Format and differ only in the key that KeyOf picks.
 */
#include "Game/EditorTools/KindLabels.h"

#include "Game/Localization/LocalizationService.h"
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
    // This tests the kind's own limit, while Format asks the registry for its limit. Returning
    // here skips the base refresh, as the object is now inactive.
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
    // Clearing the length lets one builder serve every refresh; a count of 3 and a limit of 10
    // give "3 / 10".
    textBuilder->set_Length(0);
    textBuilder->Append(from->Count(id));
    textBuilder->Append(SCRIPT_STR(kSeparator));
    textBuilder->Append(limit);
    return textBuilder->ToString();
}

Ref<System::Object> KindTextLabel::OnInitialize()
{
    Ref<System::Object> base = BoundLabel<KindSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<LocalizationService>(this, textTable));
}

Ref<System::String> KindTextLabel::Format(Ref<KindSource> from)
{
    if (!KindSourceReadiness::HoldsValue(from))
        return System::String::Empty();
    Ref<System::String> key = KeyOf(from->get_Value());
    // Without a text table the raw key is shown, so the label still has text.
    return textTable ? textTable->Localize(key) : key;
}

Ref<System::Object> VariantIconImage::OnInitialize()
{
    image = GetComponent<QuarnEngine::UI::Image>();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<VariantSource>(this, variantSource));
}

void VariantIconImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Until the source has finished initializing, the image keeps the sprite it has; after that a
    // missing variant clears it.
    if (!image || !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    Ref<EditorObjectVariant> variant = variantSource->get_Value();
    image->set_sprite(variant ? variant->icon : Ref<QuarnEngine::Sprite>());
}
} // namespace Brenvik

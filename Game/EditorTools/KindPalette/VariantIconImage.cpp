/*
 * Puts the icon of the source's current variant on the image component at each refresh, once the
 * source has initialised.
 */
#include "Game/EditorTools/KindPalette/VariantIconImage.h"

#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> VariantIconImage::OnInitialize()
{
    image = GetComponent<QuarnEngine::UI::Image>();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<VariantSource>(this, variantSource));
}

void VariantIconImage::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    if (!image || !Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    Ref<EditorObjectVariant> variant = variantSource->get_Value();
    // An empty reference is assigned when there is no variant, so the icon of an earlier variant
    // does not stay on the image.
    image->set_sprite(variant ? variant->icon : Ref<QuarnEngine::Sprite>());
}
} // namespace Brenvik

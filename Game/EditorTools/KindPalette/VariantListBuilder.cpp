/*
 * Rebuilds a list of variant items from scratch at each refresh. Initialisation resolves a kind
 * source, which supplies the variants, and a variant source, which names the current one. Each
 * item is given an index rather than a variant, and its KindVariantSource uses that index to read
 * the variant from its own input kind.
 */
#include "Game/EditorTools/KindPalette/VariantListBuilder.h"

#include "Game/EditorTools/KindPalette/KindPaletteBuildersDetail.h"
#include "Game/EditorTools/KindPalette/KindVariantSource.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void VariantListBuilder::Ctor()
{
    includeCurrent = true;
    Ostrevan::ExtendedBehaviour::Ctor();
}

Ref<System::Object> VariantListBuilder::OnInitialize()
{
    return Ostrevan::RoutineSet::Of3(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                     ResolveComponent<KindSource>(this, kindSource),
                                     ResolveComponent<VariantSource>(this, variantSource));
}

void VariantListBuilder::OnRefresh()
{
    Ostrevan::ExtendedBehaviour::OnRefresh();
    // Leaving before the children are destroyed keeps the present items while the variant source
    // is still initialising.
    if (!Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    // Clearing comes before the kind check, so a source that has lost its kind leaves no old items
    // behind.
    Ostrevan::PoolExtensions::DestroyChildren(get_transform());
    // The variant source may hold none (an object made from no listed variant): then every variant shows.
    if (!KindSourceReadiness::HoldsValue(kindSource) || !itemPrefab)
        return;
    Ref<EditorObjectKind> kind = kindSource->get_Value();
    Ref<EditorObjectVariant> current = variantSource->get_Value();
    if (!kind->variants)
        return;
    for (int32_t i = 0; i < kind->variants->Count(); ++i)
    {
        Ref<EditorObjectVariant> variant = (*kind->variants)[i];
        // The current variant is recognised by object identity, so another variant with equal
        // fields is still listed.
        if (!variant || variant->hidden || (!includeCurrent && variant.Get() == current.Get()))
            continue;
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin(); // ends also on a throw
        Ref<QuarnEngine::GameObject> item =
            KindPaletteBuildersDetail::InstantiateAsChild(itemPrefab, get_transform(), Ref<System::String>());
        // The index counts positions in the full list, skipped entries included: if variant 1 of
        // three is hidden, the two items get 0 and 2.
        if (Ref<KindVariantSource> source = KindPaletteBuildersDetail::ItemComponent<KindVariantSource>(item))
            source->fixedIndex = i;
        batch.Dispose();
    }
}
} // namespace Brenvik

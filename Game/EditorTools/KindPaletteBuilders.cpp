/*
 * Makes the items of two lists from prefabs: one item per accepted kind, and one per visible
 * variant of a kind. The kind list is built once, at the end of an initialisation routine, while
 * the variant list is torn down and remade at refreshes. Both use the same helpers to create a
 * child and find the component on it that receives the data, a kind in one case and an index in
 * the other.
 */
#include "Game/EditorTools/KindPaletteBuilders.h"

#include "Game/LevelEditor/LevelEditor.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Pooling/PoolExtensions.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Transform.h"

#include <string>

namespace Brenvik
{
namespace KindPaletteBuildersDetail
{
using Ostrevan::PoolExtensions;

Ref<QuarnEngine::GameObject> InstantiateAsChild(const Ref<QuarnEngine::GameObject>& prefab,
                                                const Ref<QuarnEngine::Transform>& parent, Ref<System::String> name)
{
    // Position, rotation and scale are all passed explicitly, so the call does not leave them to
    // the prefab's own values.
    return PoolExtensions::Instantiate(prefab, parent, PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{}),
                                       PoolExtensions::OptionalRotation::Of(QuarnEngine::Quaternion::get_identity()),
                                       PoolExtensions::OptionalVector::Of(QuarnEngine::Vector3{1.0f, 1.0f, 1.0f}),
                                       name, PoolExtensions::kActivateLikePrefab);
}

// The component on the item's root, else the first below it.
template <class T> Ref<T> ItemComponent(const Ref<QuarnEngine::GameObject>& item)
{
    // The root is asked first, so a component there wins over one deeper in the item.
    Ref<T> found = item->GetComponent<T>();
    return found ? found : item->GetComponentInChildren<T>(true);
}
} // namespace KindPaletteBuildersDetail

Ref<System::Object> KindPaletteBuilder::OnInitialize()
{
    return Ref<System::Object>(InitializeSteps());
}

// Runs as a coroutine: the yielded set joins the base initialisation with the level editor lookup,
// and Build runs when the routine is resumed after it.
Ref<System::Collections::IEnumerator> KindPaletteBuilder::InitializeSteps()
{
    co_yield Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                      ResolveComponent<LevelEditor>(this, levelEditor));
    Build();
}

// Decides from the first variant alone whether a kind has a usable icon; a kind whose icon sits on
// its second variant is refused.
bool KindPaletteBuilder::IsListed(Ref<EditorObjectKind> kind)
{
    if (!kind || !kind->variants || kind->variants->Count() == 0)
        return false;
    Ref<EditorObjectVariant> first = (*kind->variants)[0];
    if (!first || !first->icon)
        return false;
    // The comparison is exact in both directions. With all three filters false, a kind that has
    // any of these flags set is left out.
    return firstFilter == kind->paletteFlag && secondFilter == kind->extraActionFlag &&
           thirdFilter == kind->actionFlag;
}

void KindPaletteBuilder::Build()
{
    // Without an editor or a prefab the palette stays as it is, and no batch is opened.
    if (!levelEditor || !itemPrefab)
        return;
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin(); // ends also on a throw
    Ref<System::Collections::Generic::List<EditorObjectKind>> kinds = levelEditor->get_ObjectKinds();
    for (int32_t i = 0; i < kinds->Count(); ++i)
    {
        Ref<EditorObjectKind> kind = (*kinds)[i];
        if (!IsListed(kind))
            continue;
        // The kind's number becomes the item's name, so a kind numbered 7 yields an item called
        // "7".
        Ref<QuarnEngine::GameObject> item = KindPaletteBuildersDetail::InstantiateAsChild(
            itemPrefab, get_transform(), System::String::FromUtf8(std::to_string(EditorObjectKinds::ToNumber(kind->id))));
        // An item whose prefab has no holder still remains in the palette, but it is given no
        // kind.
        if (Ref<EditorObjectKindHolder> holder = KindPaletteBuildersDetail::ItemComponent<EditorObjectKindHolder>(item))
            holder->SetKind(kind);
    }
    batch.Dispose();
}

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
    // Nothing is destroyed until the variant source is ready, because the current variant read
    // further down comes from it.
    if (!Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    // Old items go before the remaining checks, so a missing kind, prefab or variant list results
    // in an empty list.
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
        // Identity decides what counts as current. For variants A, B and C with B current and
        // includeCurrent cleared, items are made for A and C.
        if (!variant || variant->hidden || (!includeCurrent && variant.Get() == current.Get()))
            continue;
        // The batch covers a single item, so fixedIndex is assigned before Dispose ends that
        // item's batch.
        Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin(); // ends also on a throw
        Ref<QuarnEngine::GameObject> item =
            KindPaletteBuildersDetail::InstantiateAsChild(itemPrefab, get_transform(), Ref<System::String>());
        // The loop index is stored unchanged, not a running count of items, because
        // KindVariantSource applies it to the kind's whole variant list.
        if (Ref<KindVariantSource> source = KindPaletteBuildersDetail::ItemComponent<KindVariantSource>(item))
            source->fixedIndex = i;
        batch.Dispose();
    }
}
} // namespace Brenvik

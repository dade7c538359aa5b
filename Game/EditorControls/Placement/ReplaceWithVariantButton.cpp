/*
 * Swaps the selected object for a newly made variant and carries its state over. A click checks
 * that both sources are ready, then opens an initialisation batch around Replace. Replace makes
 * the copy first, moves the poses and any held element across, and destroys the old object last,
 * since it is read until then.
 */
#include "Game/EditorControls/Placement/ReplaceWithVariantButton.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/ElementHolder.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/SceneComponents/TwoPointConnector.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/InitializationBatch.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "Libraries/StandardScripts/Utilities/ComponentExtensions.h"
#include "ScriptAPI/Core/Debug.h"

#include <algorithm>
#include <cstdint>

namespace Brenvik
{
Ref<System::Object> ReplaceWithVariantButton::OnInitialize()
{
    // Kept in a local because C++ leaves the evaluation order of arguments open; this way the base
    // initialisation is called before the variant lookup.
    Ref<System::Object> base = TargetedButton<IEditorSelectionSource>::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<VariantSource>(this, variantSource));
}

void ReplaceWithVariantButton::OnClick()
{
    using Ostrevan::DependencyReadiness;
    if (!target || !variantSource || !target->get_IsInitialized() ||
        !DependencyReadiness::IsInitializationComplete(Ref<System::Object>(variantSource.Get())))
        return;
    Ref<LevelEditorObject> old = target->get_SelectedObject();
    Ref<EditorObjectVariant> variant = variantSource->get_Value();
    if (!old || !variant || !EditorObjectFactory::DoesInstanceExist())
        return;
    // Replace returns early when the copy fails, and control still comes back here, so the batch
    // is closed on that path too.
    Ostrevan::InitializationBatch::Scope batch = Ostrevan::InitializationBatch::Begin();
    Replace(old, variant);
    batch.Dispose();
}

void ReplaceWithVariantButton::Replace(const Ref<LevelEditorObject>& old, const Ref<EditorObjectVariant>& variant)
{
    Ref<EditorObjectFactory> factory = EditorObjectFactory::get_Instance();
    // A copy without a level editor object is destroyed by the factory, which then gives none.
    Ref<LevelEditorObject> made = factory->Create(variant->prefabKey);
    // Nothing of the old object has been touched yet, so a failed copy leaves it as it was.
    if (!made)
    {
        QuarnEngine::Debug::LogError(
            System::String::FromUtf8("ReplaceWithVariantButton: the variant \"" +
                                     (variant->prefabKey ? variant->prefabKey->ToUtf8() : std::string()) +
                                     "\" has no LevelEditorObject; nothing was replaced."));
        return;
    }
    const bool holder = made->kind == EditorObjectKindId::Holder;
    Ref<TwoPointConnector> connector = holder ? made->GetComponentInChildren<TwoPointConnector>(true) : nullptr;
    // The connector's edit spans the anchor copy and the part copies; further pose changes belong
    // before EndEdit.
    if (connector)
        connector->BeginEdit();
    // CopyTransform takes the destination first. If either side lacks an anchor or pivot, the copy
    // keeps the pose it was made with.
    if (made->snapAnchor && old->snapAnchor && made->snapAnchor->pivot && old->snapAnchor->pivot)
        Ostrevan::ComponentExtensions::CopyTransform(made->snapAnchor->pivot, old->snapAnchor->pivot);
    // Parts are paired by index, so both lists need the same order. With 3 old parts and 2 new
    // ones, indices 0 and 1 are copied and the third is dropped; surplus new parts keep their own
    // pose.
    const int32_t shared = std::min(old->parts->Count(), made->parts->Count());
    for (int32_t i = 0; i < shared; ++i)
    {
        Ref<SnapAnchor> from = (*old->parts)[i];
        Ref<SnapAnchor> to = (*made->parts)[i];
        if (from && to && from->pivot && to->pivot)
            Ostrevan::ComponentExtensions::CopyTransform(to->pivot, from->pivot);
    }
    if (connector)
        connector->EndEdit();
    if (holder)
    {
        Ref<ElementHolder> oldHolder = old->GetComponentInChildren<ElementHolder>(true);
        Ref<ElementHolder> newHolder = made->GetComponentInChildren<ElementHolder>(true);
        if (Ref<LevelEditorObject> element = oldHolder ? oldHolder->get_Held() : nullptr; element && newHolder)
        {
            // The element has to leave the old holder before the old object is destroyed below.
            oldHolder->Detach(element);
            newHolder->Attach(element);
        }
    }
    factory->Destroy(old);
    // Runs after the poses and the held element are final.
    made->RefreshPhysics();
}
} // namespace Brenvik

/*
 * Picks one variant out of the incoming kind, by position or by comparing names with the selected
 * object. The matchSelected flag steers both Transform and the lookup at initialisation, so
 * setting it afterwards does not make this class resolve a selection source.
 */
#include "Game/EditorTools/KindPalette/KindVariantSource.h"

#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelLoading/CloneOrigin.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> KindVariantSource::OnInitialize()
{
    Ref<System::Object> base = KindVariantNode::OnInitialize();
    if (!matchSelected)
        return base;
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<IEditorSelectionSource>(this, selectionSource));
}

Ref<EditorObjectVariant> KindVariantSource::Transform(Ref<EditorObjectKind> kind)
{
    if (!kind || !kind->variants)
        return {};
    if (matchSelected)
        return MatchingSelected(kind);
    // With three variants, indices 0 to 2 read the list, while -1 and 3 give no variant.
    if (fixedIndex < 0 || fixedIndex >= kind->variants->Count())
        return {};
    return (*kind->variants)[fixedIndex];
}

Ref<EditorObjectVariant> KindVariantSource::MatchingSelected(const Ref<EditorObjectKind>& kind)
{
    Ref<LevelEditorObject> selected = selectionSource ? selectionSource->get_SelectedObject() : nullptr;
    if (!selected)
        return {};
    Ref<CloneOrigin> origin = selected->GetComponent<CloneOrigin>();
    if (!origin || !origin->originName)
        return {};
    // Null entries are passed over, and if two variants share a prefab key the one with the lower
    // index wins.
    for (int32_t i = 0; i < kind->variants->Count(); ++i)
        if (Ref<EditorObjectVariant> variant = (*kind->variants)[i];
            variant && System::String::Equals(variant->prefabKey.Get(), origin->originName.Get()))
            return variant;
    return {};
}
} // namespace Brenvik

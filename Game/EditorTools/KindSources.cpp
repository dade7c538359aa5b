/*
 * Supplies kinds and variants to the palette from three origins: a kind set by a builder, the kind
 * of an editor object, and a variant derived from a kind. The two deriving sources do their work
 * in Transform and answer an empty reference when a link in the chain is missing.
 */
#include "Game/EditorTools/KindSources.h"

#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelLoading/CloneOrigin.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
void EditorObjectKindHolder::SetKind(Ref<EditorObjectKind> value)
{
    // The field is written as well as the node's value because Compute returns the field; both
    // must name the same kind.
    kind = value;
    SetValue(value);
}

void EditorObjectKindHolder::OnDeactivate()
{
    // Not the value node's return to no value: a hidden palette item keeps its kind.
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}

Ref<EditorObjectKind> SelectedObjectKindSource::Transform(Ref<LevelEditorObject> object)
{
    // The instance is tested for existence before it is fetched, so no lookup is tried without a
    // level editor.
    if (!object || !LevelEditor::DoesInstanceExist())
        return {};
    return LevelEditor::get_Instance()->FindObjectKind(object->kind);
}

Ref<System::Object> KindVariantSource::OnInitialize()
{
    Ref<System::Object> base = KindVariantNode::OnInitialize();
    // A source that works by fixedIndex does not wait for a selection source it would not read.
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
    // Both ends are checked because fixedIndex is signed and set from outside; for an empty list
    // even 0 is refused.
    if (fixedIndex < 0 || fixedIndex >= kind->variants->Count())
        return {};
    return (*kind->variants)[fixedIndex];
}

Ref<EditorObjectVariant> KindVariantSource::MatchingSelected(const Ref<EditorObjectKind>& kind)
{
    Ref<LevelEditorObject> selected = selectionSource ? selectionSource->get_SelectedObject() : nullptr;
    if (!selected)
        return {};
    // The match relies on the name recorded in the object's CloneOrigin, so an object without that
    // component or name matches no variant.
    Ref<CloneOrigin> origin = selected->GetComponent<CloneOrigin>();
    if (!origin || !origin->originName)
        return {};
    for (int32_t i = 0; i < kind->variants->Count(); ++i)
        if (Ref<EditorObjectVariant> variant = (*kind->variants)[i];
            variant && System::String::Equals(variant->prefabKey.Get(), origin->originName.Get()))
            return variant;
    return {};
}
} // namespace Brenvik

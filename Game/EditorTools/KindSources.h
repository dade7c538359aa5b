#pragma once
// The value sources of the level editor's object kind palette. Main thread.
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class IEditorSelectionSource;

using KindSource = Ostrevan::ValueNode<EditorObjectKind>;
using VariantSource = Ostrevan::ValueNode<EditorObjectVariant>;

// Holds the kind set from outside (a palette item's kind); it keeps the kind while inactive.
class EditorObjectKindHolder final : public KindSource
{
    SCRIPT_CLASS(EditorObjectKindHolder, KindSource)

public:
    void SetKind(Ref<EditorObjectKind> value);
    Ref<EditorObjectKind> Compute() override { return kind; }
    void OnDeactivate() override;

    Ref<EditorObjectKind> kind;
};

using SelectedKindNode = Ostrevan::OneSourceValueNode<LevelEditorObject, EditorObjectKind>;

// The catalogue kind of the editor object its input source holds (found by sourceName): none for no object
// or a kind the level editor's catalogue does not name.
class SelectedObjectKindSource final : public SelectedKindNode
{
    SCRIPT_CLASS(SelectedObjectKindSource, SelectedKindNode)

public:
    Ref<EditorObjectKind> Transform(Ref<LevelEditorObject> object) override;
};

using KindVariantNode = Ostrevan::OneSourceValueNode<EditorObjectKind, EditorObjectVariant>;

// One variant of the kind its input source holds: with matchSelected, the first variant whose prefab key is
// the one recorded on the selection source's selected object (the name its CloneOrigin keeps); otherwise the
// variant at fixedIndex. None when nothing matches or the index is outside the list.
class KindVariantSource final : public KindVariantNode
{
    SCRIPT_CLASS(KindVariantSource, KindVariantNode)

public:
    // The input's resolution, then the selection source's when matchSelected.
    Ref<System::Object> OnInitialize() override;
    Ref<EditorObjectVariant> Transform(Ref<EditorObjectKind> kind) override;

    bool matchSelected = false;
    int32_t fixedIndex = 0;
    Ref<IEditorSelectionSource> selectionSource;

private:
    SCRIPT_HIDDEN Ref<EditorObjectVariant> MatchingSelected(const Ref<EditorObjectKind>& kind);
};

namespace KindSourceReadiness
{
// Whether the source finished its initialisation and holds a value (a null value counts as none, so
// that readers never dereference it).
template <class T> bool HoldsValue(const Ref<Ostrevan::ValueNode<T>>& source)
{
    return source && Ostrevan::DependencyReadiness::IsInitializationComplete(Ref<System::Object>(source.Get())) &&
           source->get_Value();
}
} // namespace KindSourceReadiness
} // namespace Brenvik

#pragma once
// The palette's source of one variant of the kind its input source holds: with matchSelected, the first
// variant whose prefab key is the one recorded on the selection source's selected object (the name its
// CloneOrigin keeps); otherwise the variant at fixedIndex. None when nothing matches or the index is
// outside the list. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Libraries/StandardScripts/Values/OneSourceValueNode.h"

#include <cstdint>

namespace Brenvik
{
class IEditorSelectionSource;

using KindVariantNode = Ostrevan::OneSourceValueNode<EditorObjectKind, EditorObjectVariant>;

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
} // namespace Brenvik

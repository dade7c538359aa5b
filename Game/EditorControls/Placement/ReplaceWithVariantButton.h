#pragma once
// The button of the editor's panels that replaces the selected object by another variant of its kind. Main thread.
#include "Game/EditorTools/KindPalette/KindSource.h"
#include "Game/Menus/TargetedButton.h"

namespace Brenvik
{
class IEditorSelectionSource;
class LevelEditorObject;

// Replaces the selected object by a copy of the chosen variant at its place, orientation and part poses.
class ReplaceWithVariantButton final : public TargetedButton<IEditorSelectionSource>
{
    SCRIPT_CLASS(ReplaceWithVariantButton, TargetedButton<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    // While both sources are initialised: the selected object's replacement, made in one initialisation
    // batch.
    void OnClick() override;

    Ref<VariantSource> variantSource;

private:
    SCRIPT_HIDDEN void Replace(const Ref<LevelEditorObject>& old, const Ref<EditorObjectVariant>& variant);
};
} // namespace Brenvik

#pragma once
// The canvas group of a level object's editor interface, usable while its owner's state is on.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/CanvasGroupInteractable.h"

namespace Brenvik
{
// Usable while the owner's bool state is on; unusable before the source initialised.
class ComponentFlagGroup final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(ComponentFlagGroup, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
};
} // namespace Brenvik

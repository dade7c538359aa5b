#pragma once
// A visibility of a level object's editor interface that follows whether its owner object's kind offers an action. Main
// thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class LevelEditor;

// Shown while the owner's kind allows its action; before the source initialised, the default visibility.
class KindActionVisibility final : public TypedUiVisibilityController<IEditorSelectionSource>
{
    SCRIPT_CLASS(KindActionVisibility, TypedUiVisibilityController<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LevelEditor> levelEditor;
};
} // namespace Brenvik

#pragma once
// Controls of a level object's editor interface that follow their owner object (the selection source's
// selected object), the editor's selection and its interaction state: the selection frame, visibility by
// interaction mode and by the idle flag, and the context menu's close and flip buttons. Each re-evaluates
// its rule whenever a source it resolved reports a change. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class EditorInteractionState;
class LevelEditor;
class LevelEditorObject;
class ObjectFlipTool;
namespace Session
{
class SelectionManager;
}

namespace ObjectEditorOwner
{
// The source's selected object; none without a source.
Ref<LevelEditorObject> OwnerOf(const Ref<IEditorSelectionSource>& source);
} // namespace ObjectEditorOwner

// Shown while the owner is the selected object or the one the pointer is over.
class SelectedObjectFrame final : public UiVisibilityController
{
    SCRIPT_CLASS(SelectedObjectFrame, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<Session::SelectionManager> selection;
};

class InteractionModeVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(InteractionModeVisibility, UiVisibilityController)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EditorInteractionState> editorState;
    Ref<System::Collections::Generic::List<int32_t>> visibleModes;
};

class IdleVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(IdleVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EditorInteractionState> editorState;
};

// Shown while the owner's kind allows its action; before the source initialised, the default visibility.
class KindActionVisibility final : public TypedUiVisibilityController<IEditorSelectionSource>
{
    SCRIPT_CLASS(KindActionVisibility, TypedUiVisibilityController<IEditorSelectionSource>)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<LevelEditor> levelEditor;
};

class CloseContextMenuButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(CloseContextMenuButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnClick() override;

    Ref<EditorInteractionState> editorState;
};

// Interactable while the flip tool can flip the owner.
class FlipObjectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(FlipObjectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnClick() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<ObjectFlipTool> flipTool;
};
} // namespace Brenvik

#pragma once
// A visibility of a level object's editor interface that follows the editor's idle flag. Main thread.
#include "Game/UiState/UiVisibilityController.h"

namespace Brenvik
{
class EditorInteractionState;

class IdleVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(IdleVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<EditorInteractionState> editorState;
};
} // namespace Brenvik

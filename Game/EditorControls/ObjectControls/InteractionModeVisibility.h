#pragma once
// A visibility of a level object's editor interface that follows the editor's interaction mode. Main thread.
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class EditorInteractionState;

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
} // namespace Brenvik

#pragma once
// A group of the level editor's panel usable only in certain interaction modes; it recomputes its flag whenever the
// editor state changes. Main thread.
#include "Game/Menus/CanvasGroupInteractable.h"

#include <cstdint>

namespace Brenvik
{
class EditorInteractionState;

class EditorModeInteractable final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(EditorModeInteractable, CanvasGroupInteractable)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    // Interactable while the interaction mode is one of allowedModes.
    void OnRefresh() override;

    Ref<EditorInteractionState> editorState;
    Ref<System::Collections::Generic::List<int32_t>> allowedModes;
};
} // namespace Brenvik

#pragma once
// The level editor's drag line, which stretches a canvas line from its anchor to the pointer while a connection is
// drawn. Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/UIModule/Canvas.h"

namespace Brenvik
{
class ConnectionTool;
class EditorInteractionState;
class IHighlightElement;
class IHighlightElementSource;

class ConnectionDragLine final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConnectionDragLine, Ostrevan::ExtendedBehaviour)

public:
    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    Ref<IHighlightElement> get_CurrentElement();
    // The line's length becomes the anchor-local distance to the pointer and its rotation that
    // direction's angle from the x axis (0 on the anchor itself).
    void UpdateLine(QuarnEngine::Vector2 screenPosition);

    Ref<ConnectionTool> connectionTool;
    Ref<QuarnEngine::Canvas> canvas;
    Ref<EditorInteractionState> editorState;
    Ref<IHighlightElementSource> elementSource;
    Ref<QuarnEngine::RectTransform> line;
    Ref<QuarnEngine::RectTransform> anchor;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> InitializeSteps();

    Ref<System::Action<QuarnEngine::Vector2>> m_OnPointerMoved;
};
} // namespace Brenvik

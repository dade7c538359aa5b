#pragma once
// The context menu's connect button: it keeps the first highlight element it found on the menu's object
// and starts the connection tool's connection from it. Main thread.
#include "Game/Highlights/IHighlightElement.h"
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/ButtonClickHandler.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class ConnectionTool;
class EditorInteractionState;

class MenuConnectButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(MenuConnectButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    // While no element is kept and the menu's source is ready: the highlight element on the menu's object
    // or its active descendants.
    void OnRefresh() override;
    // Starts a connection from the kept element and closes the context menu.
    void OnClick() override;

    Ref<IEditorSelectionSource> menuTargetSource;
    Ref<ConnectionTool> connectionTool;
    Ref<EditorInteractionState> editorState;
    Ref<IHighlightElement> element;
};
} // namespace Brenvik

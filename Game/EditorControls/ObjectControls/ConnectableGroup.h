#pragma once
// The canvas group of a portal's editor interface, usable while the portal can still connect.
// It re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/LevelEditor/IEditorSelectionSource.h"
#include "Game/Menus/CanvasGroupInteractable.h"

namespace Brenvik
{
class ConnectionTool;
class IHighlightElement;

// For a portal (kind 4): usable while the highlight registry holds more than three elements of the
// owner's element class. The element is cached until the next change or deactivation.
class ConnectableGroup final : public CanvasGroupInteractable
{
    SCRIPT_CLASS(ConnectableGroup, CanvasGroupInteractable)

public:
    Ref<System::Object> OnInitialize() override;
    // Clears the cached element and makes the group unusable.
    void OnDependenciesReset();
    void OnPreRefresh() override;
    void OnDeactivate() override;
    void OnRefresh() override;

    Ref<IEditorSelectionSource> selectionSource;
    Ref<ConnectionTool> connectionTool;
    Ref<IHighlightElement> cachedElement;
};
} // namespace Brenvik

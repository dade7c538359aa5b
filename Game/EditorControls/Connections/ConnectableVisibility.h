#pragma once
// A visibility of the connection tool's controls that follows whether a connection can start from the selected object's
// highlight element (never while one is open). Main thread.
#include "Game/UiState/TypedUiVisibilityController.h"

namespace Brenvik
{
class ConnectionTool;
class IHighlightElementSource;

class ConnectableVisibility final : public TypedUiVisibilityController<IHighlightElementSource>
{
    SCRIPT_CLASS(ConnectableVisibility, TypedUiVisibilityController<IHighlightElementSource>)

public:
    Ref<System::Object> OnInitialize() override;
    // Shown while the source is ready and the tool's targets hold its element.
    void OnRefresh() override;

    Ref<ConnectionTool> connectionTool;
};
} // namespace Brenvik

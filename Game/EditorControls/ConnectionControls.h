#pragma once
// The connection tool's controls for the selected object's highlight element (the element source's
// Element): buttons that start, complete and remove its connections, and visibility controllers that show
// what fits the element: its relations, its highlight state, and whether a connection can start from it
// (never while one is open). Each re-evaluates whenever a source it resolved reports a change. Main thread.
#include "Game/Menus/ButtonClickHandler.h"
#include "Game/UiState/TypedUiVisibilityController.h"
#include "Game/UiState/UiVisibilityController.h"

#include <cstdint>

namespace Brenvik
{
class ConnectionTool;
class IHighlightElement;
class IHighlightElementSource;

namespace ConnectionControlSupport
{
// The source's element; none without a source.
Ref<IHighlightElement> ElementOf(const Ref<IHighlightElementSource>& source);
} // namespace ConnectionControlSupport

// The base of the three connection buttons: the element source and the tool, both tracked.
class ConnectionButton : public ButtonClickHandler
{
    SCRIPT_CLASS(ConnectionButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;

    Ref<IHighlightElementSource> selectionSource;
    Ref<ConnectionTool> connectionTool;
};

class BeginConnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(BeginConnectButton, ConnectionButton)

public:
    void OnClick() override;
};

class CompleteConnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(CompleteConnectButton, ConnectionButton)

public:
    void OnClick() override;
};

// Interactable exactly while the source is ready and its element has relations.
class DisconnectButton final : public ConnectionButton
{
    SCRIPT_CLASS(DisconnectButton, ConnectionButton)

public:
    void OnRefresh() override;
    void OnClick() override;
};

class HasRelationsVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(HasRelationsVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;

    Ref<IHighlightElementSource> selectionSource;
};

class ElementStateVisibility final : public UiVisibilityController
{
    SCRIPT_CLASS(ElementStateVisibility, UiVisibilityController)

public:
    Ref<System::Object> OnInitialize() override;
    // Shown while the element's highlight state is the value.
    void OnRefresh() override;

    Ref<IHighlightElementSource> selectionSource;
    int32_t value = 0;
};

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

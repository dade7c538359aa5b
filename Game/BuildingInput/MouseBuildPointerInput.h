#pragma once
// The mouse (and pad cursor) style of the building pointer handlers. Main thread.
#include "Game/BuildingInput/BuildPointerInput.h"
#include "Game/Input/PointerTypes.h"
#include "Game/UiState/TextBuilder.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class LinkModeToggle;
class OverlayState;

class MouseBuildPointerInput final : public BuildPointerInput
{
    SCRIPT_CLASS(MouseBuildPointerInput, BuildPointerInput)

public:
    // The cancel code of a move in progress.
    static constexpr int32_t kCancelCode = 1;

    void Ctor();
    Ref<System::Object> OnInitialize() override;
    bool UsesFingerOffset() override { return false; }
    Ref<System::String> DebugText() override;
    void Subscribe(Ref<PointerInputController> source) override;
    void Unsubscribe(Ref<PointerInputController> source) override;

    void OnButtonRelease(int32_t button, Vector2 position);
    void OnCancelCode(int32_t code, Ref<System::Object> object, Vector2 position);
    void OnDoubleClick(int32_t button, Vector2 first, Vector2 second);
    void OnDeleteClick(int32_t button, Vector2 press, Vector2 release);
    void OnJointPlaced(Ref<System::Object> moved, Ref<System::Object> target, int32_t result);

    Ref<LinkModeToggle> linkToggler;
    Ref<EditorInteractionState> inputGate;
    Ref<OverlayState> overlayState;
    Ref<TextBuilder> debugText;

private:
    SCRIPT_HIDDEN void OnReleased(int32_t button, Vector2 position);
    SCRIPT_HIDDEN void OnDragged(Vector2 from, Vector2 position, Vector2 delta);

    Ref<PointerHandler> m_OnReleased;
    Ref<TapHandler> m_OnTapped;
    Ref<DragHandler> m_OnDragged;
    Ref<PlacedCallback> m_OnPlaced;
};
} // namespace Brenvik

/*
 * Declares the touch handlers laid over BuildPointerInput. Controller events reach the public
 * handlers either directly or through two private adapters, and the handlers share the sample
 * history, the input gate and the overlay state.
 */
#pragma once
// The touch style of the building pointer handlers (finger offset, release drift correction). Main thread.
#include "Game/BuildingInput/BuildPointerInput.h"
#include "Game/Input/PointerTypes.h"
#include "Game/UiState/TextBuilder.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class OverlayState;
class PointerHistory;

class TouchBuildPointerInput final : public BuildPointerInput
{
    SCRIPT_CLASS(TouchBuildPointerInput, BuildPointerInput)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    bool UsesFingerOffset() override;
    Ref<System::String> DebugText() override;
    void Subscribe(Ref<PointerInputController> source) override;
    void Unsubscribe(Ref<PointerInputController> source) override;

    void OnDeletePress(int32_t index, Vector2 position);
    void OnSelectGesture(int32_t index, Ref<System::Object> object, Vector2 position);
    void OnRelease(int32_t index, Vector2 position);
    void OnDrag(int32_t index, Vector2 first, Vector2 current);
    void OnJointPlaced(Ref<System::Object> moved, Ref<System::Object> target, int32_t result);
    void RecordSample(Vector2 position);

    // Filled by drags and the release, emptied by the select gesture.
    Ref<PointerHistory> history;
    // This and the overlay state are looked up during OnInitialize.
    Ref<EditorInteractionState> inputGate;
    Ref<OverlayState> overlayState;
    Ref<TextBuilder> debugText;

private:
    // These two adapters fit the controller's event signatures and pass index 0 on to
    // OnSelectGesture and OnDrag.
    SCRIPT_HIDDEN void OnGesture(int32_t code, System::String* name, Vector2 position);
    SCRIPT_HIDDEN void OnDragged(Vector2 from, Vector2 position, Vector2 delta);

    // Created in Ctor and kept, because removing a handler takes the same object that was added.
    // The last one goes to the joint mover, not to the controller.
    Ref<PointerHandler> m_OnPressed;
    Ref<GestureHandler> m_OnGesture;
    Ref<PointerHandler> m_OnReleased;
    Ref<DragHandler> m_OnDragged;
    Ref<PlacedCallback> m_OnPlaced;
};
} // namespace Brenvik

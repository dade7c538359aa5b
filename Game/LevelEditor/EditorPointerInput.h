#pragma once
// EditorPointerInput: the level editor's one view of the pointer input controller. It follows the
// controller's events and raises the editor's own, mapped once here (the drag steps and the cancel as the
// building pointer handlers take them). The On* handlers are the subscriptions; tests and other input
// sources call them the same way. Main thread; its events are swapped with compare-and-exchange.
#include "Game/Input/PointerTypes.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

#include <cstdint>

namespace Brenvik
{
class UiHitTester;

using EditorGestureHandler = System::Action<Ref<System::Object>, int32_t, bool>;
using EditorPointHandler = System::Action<float, float>;
using EditorPressHandler = System::Action<int32_t, float, float>;

class EditorPointerInput final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorPointerInput, Ostrevan::ExtendedBehaviour)

public:
    static constexpr int32_t kDropGesture = 8;
    static constexpr int32_t kCancelGesture = 9;
    static constexpr int32_t kCancelTapButton = 1;
    static constexpr int32_t kDeleteCommand = 0;

    // (sender, code, flag): code 8 (drop) after a primary release, code 9 (cancel) on a secondary-button
    // release; the flag is set when the release was over the user interface, where the tools leave their
    // operation alone.
    SCRIPT_EVENT(GestureEvent, EditorGestureHandler)
    // Each Tapped click with its button (a secondary click is button 1).
    SCRIPT_EVENT(TapEvent, System::Action<int32_t>)
    // 0 on a primary double tap (the delete of the selected object).
    SCRIPT_EVENT(CommandEvent, System::Action<int32_t>)
    // (x, y): every press and drag step at the pointer's screen point.
    SCRIPT_EVENT(PointerMoved, EditorPointHandler)
    // (button, x, y): a primary-button press (PointerPressed).
    SCRIPT_EVENT(Pressed, EditorPressHandler)
    // (x, y): each Dragged step.
    SCRIPT_EVENT(Dragged, EditorPointHandler)
    // (x, y): a primary-button release (PointerReleased).
    SCRIPT_EVENT(Released, EditorPointHandler)

    // One a scene: the editor's tools find it by its type.
    bool IsSingletonObject() override { return true; }
    // Resolves the controller (tracked) and the hit tester (optional, found in the scene).
    Ref<System::Object> OnInitialize() override;
    void OnActivate() override;
    void OnDeactivate() override;

    void OnPointerPressed(int32_t button, Vector2 position);
    void OnPointerReleased(int32_t button, Vector2 position);
    void OnPointerDragged(Vector2 from, Vector2 position, Vector2 delta);
    void OnTapped(int32_t button, Vector2 from, Vector2 to);
    void OnDoubleTapped(int32_t button, Vector2 from, Vector2 to);

    Ref<PointerInputController> controller;
    Ref<UiHitTester> uiHitTester;

private:
    SCRIPT_HIDDEN bool IsOverUi(Vector2 position);
    SCRIPT_HIDDEN void Subscribe(bool subscribe);

    Ref<PointerHandler> m_OnPressed;
    Ref<PointerHandler> m_OnReleased;
    Ref<DragHandler> m_OnDragged;
    Ref<TapHandler> m_OnTapped;
    Ref<TapHandler> m_OnDoubleTapped;
};
} // namespace Brenvik

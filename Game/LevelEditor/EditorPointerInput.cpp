/*
 * Translates the pointer controller's presses, releases, drags and taps into the editor's own
 * events. Activation attaches five handlers to the controller and deactivation detaches them. The
 * handlers filter by button where needed and raise their events in a fixed order: the move before
 * the press or drag, the release before the drop gesture.
 */
#include "Game/LevelEditor/EditorPointerInput.h"

#include "Game/Input/PointerInputController.h"
#include "Game/Input/UiHitTester.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"

namespace Brenvik
{
Ref<System::Object> EditorPointerInput::OnInitialize()
{
    // A hit tester that is already set is kept; only the controller is awaited.
    if (!uiHitTester)
        uiHitTester = QuarnEngine::Object::FindObjectOfType<UiHitTester>();
    return Ostrevan::RoutineSet::Of(Ostrevan::ExtendedBehaviour::OnInitialize(),
                                    ResolveComponent<PointerInputController>(this, controller));
}

void EditorPointerInput::OnActivate()
{
    Ostrevan::ExtendedBehaviour::OnActivate();
    Subscribe(true);
}

void EditorPointerInput::OnDeactivate()
{
    // Unsubscribes before the base deactivates, the reverse of OnActivate.
    Subscribe(false);
    Ostrevan::ExtendedBehaviour::OnDeactivate();
}

void EditorPointerInput::Subscribe(bool subscribe)
{
    if (!controller)
        return;
    // The five handlers are created together once and kept, so that removal passes the same
    // objects that were added.
    if (!m_OnPressed)
    {
        m_OnPressed = PointerHandler::Bind<&EditorPointerInput::OnPointerPressed>(this);
        m_OnReleased = PointerHandler::Bind<&EditorPointerInput::OnPointerReleased>(this);
        m_OnDragged = DragHandler::Bind<&EditorPointerInput::OnPointerDragged>(this);
        m_OnTapped = TapHandler::Bind<&EditorPointerInput::OnTapped>(this);
        m_OnDoubleTapped = TapHandler::Bind<&EditorPointerInput::OnDoubleTapped>(this);
    }
    // Removing first keeps one subscription however often activation runs.
    controller->remove_PointerPressed(m_OnPressed);
    controller->remove_PointerReleased(m_OnReleased);
    controller->remove_Dragged(m_OnDragged);
    controller->remove_Tapped(m_OnTapped);
    controller->remove_DoubleTapped(m_OnDoubleTapped);
    if (!subscribe)
        return;
    controller->add_PointerPressed(m_OnPressed);
    controller->add_PointerReleased(m_OnReleased);
    controller->add_Dragged(m_OnDragged);
    controller->add_Tapped(m_OnTapped);
    controller->add_DoubleTapped(m_OnDoubleTapped);
}

bool EditorPointerInput::IsOverUi(Vector2 position)
{
    // Without a hit tester every point counts as off the interface, so the gesture flag is then
    // false.
    return uiHitTester && uiHitTester->IsOverUi(position.x, position.y);
}

void EditorPointerInput::OnPointerPressed(int32_t button, Vector2 position)
{
    if (button != PointerButtons::kPrimary)
        return;
    // The move goes first, so a listener that tracks the pointer already has the press point when
    // Pressed arrives.
    if (Ref<EditorPointHandler> moved = PointerMoved)
        moved->Invoke(position.x, position.y);
    if (Ref<EditorPressHandler> pressed = Pressed)
        pressed->Invoke(button, position.x, position.y);
}

void EditorPointerInput::OnPointerReleased(int32_t button, Vector2 position)
{
    // A secondary release raises only the cancel gesture, never Released.
    if (button == PointerButtons::kSecondary)
    {
        if (Ref<EditorGestureHandler> gesture = GestureEvent)
            gesture->Invoke(Ref<System::Object>(this), kCancelGesture, IsOverUi(position));
        return;
    }
    if (button != PointerButtons::kPrimary)
        return;
    // Released comes before the drop gesture, so point listeners have the final position by the
    // time the drop is announced.
    if (Ref<EditorPointHandler> released = Released)
        released->Invoke(position.x, position.y);
    if (Ref<EditorGestureHandler> gesture = GestureEvent)
        gesture->Invoke(Ref<System::Object>(this), kDropGesture, IsOverUi(position));
}

// Only the current position is passed on; the start point and the delta are ignored.
void EditorPointerInput::OnPointerDragged(Vector2, Vector2 position, Vector2)
{
    if (Ref<EditorPointHandler> moved = PointerMoved)
        moved->Invoke(position.x, position.y);
    if (Ref<EditorPointHandler> dragged = Dragged)
        dragged->Invoke(position.x, position.y);
}

void EditorPointerInput::OnTapped(int32_t button, Vector2, Vector2)
{
    // The button is not filtered here, unlike in the press and double tap handlers, so listeners
    // must check it themselves.
    if (Ref<System::Action<int32_t>> tap = TapEvent)
        tap->Invoke(button);
}

void EditorPointerInput::OnDoubleTapped(int32_t button, Vector2, Vector2)
{
    if (button != PointerButtons::kPrimary)
        return;
    if (Ref<System::Action<int32_t>> command = CommandEvent)
        command->Invoke(kDeleteCommand);
}
} // namespace Brenvik

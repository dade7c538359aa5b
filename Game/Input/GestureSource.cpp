/*
 * Translates callbacks from the press recognizer, the drag recognizer and the pointer controller
 * into the four gesture events, with screen points as vectors whose z is 0. OnEnable hooks the
 * three handlers up and OnDisable unhooks them; in between, each handler reshapes its arguments
 * and passes them to a Raise method, which invokes the event only if it is set. ScreenToWorld
 * stands apart from that path and keeps no state.
 */
#include "Game/Input/GestureSource.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/AudioToolkit/CameraProjectionController.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

namespace Brenvik
{

void GestureSource::RaisePressed(int32_t state, Ref<System::String> gesture, QuarnEngine::Vector3 screenPoint)
{
    if (Pressed)
        Pressed->Invoke(state, gesture, screenPoint);
}
void GestureSource::RaiseDragged(float deltaX, float deltaY, QuarnEngine::Vector3 screenPoint)
{
    if (Dragged)
        Dragged->Invoke(deltaX, deltaY, screenPoint);
}
void GestureSource::RaiseDragEnded(int32_t state, QuarnEngine::Vector3 screenPoint)
{
    if (DragEnded)
        DragEnded->Invoke(state, screenPoint);
}
void GestureSource::RaiseTapped(bool handled, QuarnEngine::Vector3 screenPoint)
{
    if (Tapped)
        Tapped->Invoke(handled, screenPoint);
}

namespace GestureSourceDetail
{
QuarnEngine::Vector3 ScreenPointOf(GestureKit::GestureRecognizer& recognizer)
{
    return QuarnEngine::Vector3{recognizer.get_Position().x, recognizer.get_Position().y, 0.0f};
}
} // namespace GestureSourceDetail

void GestureSource::OnEnable()
{
    // Each delegate is bound once and kept in its field, so OnDisable removes the very object that
    // was added here, and enabling again reuses it.
    if (!m_OnPress)
        m_OnPress = System::Action<GestureKit::PressRecognizer*>::Bind<&GestureSource::OnPress>(this);
    if (!m_OnDrag)
        m_OnDrag = System::Action<GestureKit::DragRecognizer*>::Bind<&GestureSource::OnDrag>(this);
    if (pressRecognizer)
        pressRecognizer->add_Pressed(m_OnPress);
    if (dragRecognizer)
        dragRecognizer->add_Dragged(m_OnDrag);
    if (!m_OnPointerTap)
        m_OnPointerTap = TapHandler::Bind<&GestureSource::OnPointerTap>(this);
    if (pointerInput)
        pointerInput->add_Tapped(m_OnPointerTap);
}

// The handlers come off whatever sources the fields hold now, so replace a source only while this
// component is disabled. Each source is optional and is tested on its own.
void GestureSource::OnDisable()
{
    if (pressRecognizer)
        pressRecognizer->remove_Pressed(m_OnPress);
    if (dragRecognizer)
        dragRecognizer->remove_Dragged(m_OnDrag);
    if (pointerInput)
        pointerInput->remove_Tapped(m_OnPointerTap);
}

void GestureSource::OnPress(GestureKit::PressRecognizer* recognizer)
{
    RaisePressed(static_cast<int32_t>(recognizer->get_State()), System::String::FromUtf8("press"),
                 GestureSourceDetail::ScreenPointOf(*recognizer));
}

void GestureSource::OnDrag(GestureKit::DragRecognizer* recognizer)
{
    const QuarnEngine::Vector3 point = GestureSourceDetail::ScreenPointOf(*recognizer);
    // Only Recognized ends the drag, and the end carries kGestureEnded rather than the kit's own
    // state value. Any other state goes out as movement.
    if (recognizer->get_State() == GestureKit::GestureState::Recognized)
        RaiseDragEnded(kGestureEnded, point);
    else
        RaiseDragged(recognizer->get_MoveDelta().x, recognizer->get_MoveDelta().y, point);
}

void GestureSource::OnPointerTap(int32_t button, QuarnEngine::Vector2 from, QuarnEngine::Vector2 to)
{
    // Button 0 is the primary pointer (a finger); the others are the controller's special releases.
    if (button == PointerButtons::kPrimary)
        RaiseTapped(false, QuarnEngine::Vector3{to.x, to.y, 0.0f});
}

QuarnEngine::Vector3 GestureSource::ScreenToWorld(QuarnEngine::Vector3 screenPoint)
{
    if (!rayCamera)
        return screenPoint;
    const QuarnEngine::Ray ray = rayCamera->ScreenPointToRay(screenPoint);
    const QuarnEngine::Vector3 direction = ray.get_direction();
    // A ray parallel to the plane z = 0 never meets it, and the division below would be by zero,
    // so the ray's origin stands in.
    if (direction.z == 0.0f)
        return ray.get_origin();
    // Solves origin.z + t * direction.z = 0 for t. With origin z -10 and direction (0.6, 0, 0.8),
    // t is 12.5 and the point lies 7.5 further along x.
    return ray.GetPoint(-ray.get_origin().z / direction.z);
}
} // namespace Brenvik

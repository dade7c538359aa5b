/*
 * Looks up the cursor and the shared pointer at each call and keeps no reference, so a scene
 * without them is simply passed over.
 */
#include "Game/Camera/CameraCursor.h"

#include "Game/Input/IControllerCursor.h"
#include "Game/Input/VirtualPointer.h"

namespace Brenvik
{
using ScriptRuntime::Ref;
QuarnEngine::Vector2 CameraCursor::ScreenPosition()
{
    Ref<IControllerCursor> cursor = ControllerCursorLookup::Find();
    return cursor ? cursor->get_ScreenPosition() : QuarnEngine::Vector2{0.0f, 0.0f};
}

void CameraCursor::PulseForCameraMove()
{
    if (Ref<IControllerCursor> cursor = ControllerCursorLookup::Find())
        cursor->UpdateCursor(false, 1.0f);
}

void CameraCursor::MovePointerBy(QuarnEngine::Vector2 delta)
{
    if (!VirtualPointer::DoesInstanceExist())
        return;
    Ref<VirtualPointer> pointer = VirtualPointer::get_Instance();
    // Adds to the pointer's present position, so successive pans accumulate.
    const QuarnEngine::Vector2 moved = pointer->get_Point() + delta;
    pointer->SetPoint(moved.x, moved.y);
}
} // namespace Brenvik

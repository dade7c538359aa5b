#include "Game/Input/EditorInputGate.h"

#include "Game/Input/PointerInputController.h"

namespace Brenvik
{
void EditorInputGate::SetPanLocked(bool locked)
{
    if (controller)
        controller->panLocked = locked;
}

void InteractionRig::RaiseRigEvent()
{
    if (Ref<System::Action<>> handlers = RigEvent)
        handlers->Invoke();
}
} // namespace Brenvik

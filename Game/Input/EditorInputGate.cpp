#include "Game/Input/EditorInputGate.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
void EditorInputGate::SetPanLocked(bool locked)
{
    if (controller)
        controller->panLocked = locked;
}

void InteractionRig::add_RigEvent(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Subscribe(RigEvent, handler);
}

void InteractionRig::remove_RigEvent(Ref<System::Action<>> handler)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(RigEvent, handler);
}

void InteractionRig::RaiseRigEvent()
{
    if (Ref<System::Action<>> handlers = RigEvent)
        handlers->Invoke();
}
} // namespace Brenvik

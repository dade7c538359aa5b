/*
 * Holds what the touch and device handlers share: the attached controller and the listeners to
 * notify.
 */
#include "Game/Input/PointerHandlers/PointerHandlerBase.h"

#include "Game/Input/PointerInputController.h"
#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Brenvik
{
void PointerHandlerBase::AddNotifyListener(Ref<System::Action<>> listener)
{
    Ostrevan::AtomicCallbackList::Subscribe(listeners, listener);
}

void PointerHandlerBase::RemoveNotifyListener(Ref<System::Action<>> listener)
{
    Ostrevan::AtomicCallbackList::Unsubscribe(listeners, listener);
}

void PointerHandlerBase::Detach(Ref<PointerInputController> controller)
{
    // Ignores a controller other than the attached one, so detaching an old one late does no harm.
    if (attached.Get() == controller.Get())
        attached = nullptr;
}

void PointerHandlerBase::Notify()
{
    if (Ref<System::Action<>> handlers = listeners)
        handlers->Invoke();
}
} // namespace Brenvik

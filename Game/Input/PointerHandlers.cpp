/*
 * Lets a pointer handler remember its controller and pass notifications on to listeners.
 */
#include "Game/Input/PointerHandlers.h"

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
    // A late detach from a former controller must not cut off the one attached since, so only the
    // attached controller can clear this.
    if (attached.Get() == controller.Get())
        attached = nullptr;
}

void PointerHandlerBase::Notify()
{
    // The local reference keeps the list alive if a listener unsubscribes during the call.
    if (Ref<System::Action<>> handlers = listeners)
        handlers->Invoke();
}

Ref<System::Object> TouchPointerHandler::GetDescription()
{
    return System::String::FromUtf8("touch pointer");
}

Ref<System::Object> DevicePointerHandler::GetDescription()
{
    return System::String::FromUtf8("mouse and pad pointer");
}
} // namespace Brenvik

#include "Libraries/StandardScripts/Routines/EventRelay.h"

#include "Libraries/StandardScripts/Routines/AtomicCallbackList.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void EventRelay::Ctor(Ref<System::Action<>>& callbackField)
{
    Object::Ctor();
    callbackField += System::Action<>::Bind<&EventRelay::Forward>(this);
}

void EventRelay::add_Relayed(Ref<System::Action<>> callback)
{
    AtomicCallbackList::Subscribe(Relayed, callback);
}

void EventRelay::remove_Relayed(Ref<System::Action<>> callback)
{
    AtomicCallbackList::Unsubscribe(Relayed, callback);
}

void EventRelay::Forward()
{
    if (Ref<System::Action<>> listeners = Relayed.LoadAtomic(); !listeners.IsNull())
        listeners->Invoke();
}
} // namespace Ostrevan

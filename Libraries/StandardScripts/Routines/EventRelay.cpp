/*
 * Joins a handler to the given callback field and passes each call on to the Relayed listeners
 * present at that moment.
 */
#include "Libraries/StandardScripts/Routines/EventRelay.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

void EventRelay::Ctor(Ref<System::Action<>>& callbackField)
{
    Object::Ctor();
    callbackField += System::Action<>::Bind<&EventRelay::Forward>(this);
}

void EventRelay::Forward()
{
    if (Ref<System::Action<>> listeners = Relayed.LoadAtomic(); !listeners.IsNull())
        listeners->Invoke();
}
} // namespace Ostrevan

#pragma once
// Turns a plain callback field of some object into an object others can hold and subscribe to: the
// relay's forwarding handler joins the field (a plain read-combine-write of it) and raises the relay's
// own Relayed list, whose subscribing swaps the list with a compare-and-exchange retry loop. Main thread,
// except subscribing.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace Ostrevan
{
class EventRelay : public System::Object
{
    SCRIPT_CLASS(EventRelay, System::Object)

public:
    void Ctor(ScriptRuntime::Ref<System::Action<>>& callbackField);

    SCRIPT_EVENT(Relayed, System::Action<>)

private:
    void Forward();
};
} // namespace Ostrevan

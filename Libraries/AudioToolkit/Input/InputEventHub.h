#pragma once
// The base of the input-state layer's event hubs (game pad, keyboard, mouse): a singleton behaviour
// whose three kinds share one singleton slot, so the layer's class-wide state is live only while the
// hub that woke last exists and is enabled. Each hub publishes its category's latest state through
// class-wide operations and calls its registered listeners when the input changes; disabling a hub
// drops its listeners and every handler of its class. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanAudio
{
using ScriptRuntime::Ref;

class InputEventHub : public Ostrevan::Singleton<InputEventHub>
{
    SCRIPT_CLASS(InputEventHub, Ostrevan::Singleton<InputEventHub>)

public:
    void Ctor();
    void OnDisable();

    // 0 game pads, 1 keyboard, 2 mouse.
    virtual int32_t get_Category() { return -1; }
    virtual void ClearListeners() {}

    // Whether the shared slot holds a hub that exists and is enabled (never searches the scene).
    static bool IsHubLive();

    // In registration order.
    Ref<System::Collections::Generic::List<System::Object>> listeners;

protected:
    // Appends the listener unless held already; whether it was appended.
    bool AppendListener(System::Object* listener);
    // Removes the listener's first occurrence, if any.
    void RemoveFromListeners(System::Object* listener);
    void ResetListeners();
};

namespace InputEventHubDetail
{
// Adds to, or removes from, a class-wide handler slot a handler bound to one operation of a listener
// (equal handlers: the same listener and operation, so removal finds the one added).
template <auto Operation, class Handler, class Listener> void Bind(Ref<Handler>& slot, Listener* listener, bool add)
{
    Ref<Handler> handler = Handler::template Bind<Operation>(listener);
    if (add)
        slot += handler;
    else
        slot -= handler;
}
// Calls a handler slot's chain, when it has one, in the order the handlers were added.
template <class Handler, class... A> void Raise(const Ref<Handler>& slot, A... args)
{
    if (Ref<Handler> handlers = slot)
        handlers->Invoke(args...);
}
} // namespace InputEventHubDetail
} // namespace OstrevanAudio

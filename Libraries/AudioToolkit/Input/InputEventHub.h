#pragma once
// The base of the input-state layer's event hubs (game pad, keyboard, mouse): a singleton behaviour
// whose three kinds share one singleton slot, so the layer's class-wide state is live only while the
// hub that woke last exists and is enabled. Each hub publishes its category's latest state through
// class-wide operations and calls its registered listeners when the input changes; disabling a hub
// drops its listeners and every handler of its class. Main thread.
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <type_traits>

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
    // The hub class's prefix joined to its game object's name.
    virtual Ref<System::String> get_DebugName() { return nullptr; }
    // Parks the handler chains and the listener list object itself (not a copy) under the key; a key
    // parked already is kept unless overwrite.
    virtual void SaveListeners(Ref<System::Object> key, bool overwrite) {}
    // Reinstalls what the key parked (empty slots and a new list for an unknown key) and forgets it.
    virtual void RestoreListeners(Ref<System::Object> key) {}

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
    SCRIPT_HIDDEN Ref<System::String> JoinDebugName(const char* prefix);

    // ForEachSlot(visit) calls visit on every handler slot of the hub class, in table order.
    template <class ForEachSlot> SCRIPT_HIDDEN void SaveSets(Ref<System::Object> key, bool overwrite, ForEachSlot forEachSlot);
    template <class ForEachSlot> SCRIPT_HIDDEN void RestoreSets(Ref<System::Object> key, ForEachSlot forEachSlot);

    // One table per handler slot, then one for the listener list; made at the first save or restore.
    Ref<System::Collections::Generic::List<System::Collections::Hashtable>> savedSets;

private:
    SCRIPT_HIDDEN System::Collections::Hashtable* SavedTable(int32_t index);
};

template <class ForEachSlot> void InputEventHub::SaveSets(Ref<System::Object> key, bool overwrite, ForEachSlot forEachSlot)
{
    if (!overwrite && SavedTable(0)->Contains(key))
        return;
    int32_t index = 0;
    forEachSlot([&](auto& slot) { SavedTable(index++)->set_Item(key, Ref<System::Object>(slot.Get())); });
    SavedTable(index)->set_Item(key, Ref<System::Object>(listeners.Get()));
}

template <class ForEachSlot> void InputEventHub::RestoreSets(Ref<System::Object> key, ForEachSlot forEachSlot)
{
    using Objects = System::Collections::Generic::List<System::Object>;
    int32_t index = 0;
    forEachSlot([&](auto& slot) {
        using Handler = typename std::remove_reference_t<decltype(slot)>::ElementType;
        Ref<System::Object> stored = SavedTable(index++)->get_Item(key);
        slot = stored ? ScriptRuntime::Cast<Handler>(stored) : Ref<Handler>();
    });
    Ref<System::Object> stored = SavedTable(index)->get_Item(key);
    listeners = stored ? ScriptRuntime::Cast<Objects>(stored) : ScriptRuntime::New<Objects>();
    for (int32_t i = 0; i <= index; ++i)
    {
        if (SavedTable(i)->Contains(key))
            SavedTable(i)->Remove(key);
    }
}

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

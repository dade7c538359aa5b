#pragma once
// StartChoice: the menu's choice of how a level starts: with the bridge of the scene's named bridge
// store (true) or with the player's own last work (false). Every change is announced. One a scene; main
// thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class StartChoice final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(StartChoice, Ostrevan::ExtendedBehaviour)

public:
    bool IsSingletonObject() override { return true; }
    bool get_UseBridgeStore() { return useBridgeStore; }
    // A different value is stored and announced.
    void set_UseBridgeStore(bool value)
    {
        if (value == useBridgeStore)
            return;
        useBridgeStore = value;
        if (Ref<System::Action<>> changed = Changed)
            changed->Invoke();
    }

    SCRIPT_EVENT(Changed, System::Action<>)
    bool useBridgeStore = false;
};
} // namespace Brenvik

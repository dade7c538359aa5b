#pragma once
// BoolState: one on-off state of a level object that the interface shows; a new value is stored, passed
// to the StateChanged handlers and notified to the change listeners. Main thread.
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
using ScriptRuntime::Ref;

class BoolState final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(BoolState, Ostrevan::ExtendedBehaviour)

public:
    bool get_State() const { return state; }
    // An equal value changes nothing.
    void set_State(bool value);

    SCRIPT_EVENT(StateChanged, System::Action<bool>)
    bool state = false;
};
} // namespace Brenvik

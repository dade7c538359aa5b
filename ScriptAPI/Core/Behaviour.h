#pragma once
// QuarnEngine.Behaviour: the script wrapper of a native component that can be switched on and off.
// Main thread.
#include "ScriptAPI/Core/Component.h"

namespace QuarnEngine
{
class Behaviour : public Component
{
    SCRIPT_CLASS(Behaviour, Component)

public:
    // Whether the behaviour is switched on; switching joins or leaves its update manager.
    bool get_enabled();
    void set_enabled(bool value);
    // Whether it is switched on and its game object active: it is in its update manager now.
    bool get_isActiveAndEnabled();
};
} // namespace QuarnEngine

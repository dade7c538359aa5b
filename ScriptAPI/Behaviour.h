#pragma once
// QuarnEngine.Behaviour: the script wrapper of a native component that can be switched on and off.
// Main thread.
#include "ScriptAPI/Component.h"

namespace QuarnEngine
{
class Behaviour : public Component
{
    SCRIPT_CLASS(Behaviour, Component)
};
} // namespace QuarnEngine

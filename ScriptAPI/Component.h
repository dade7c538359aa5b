#pragma once
// QuarnEngine.Component: the script wrapper of a native component (anything attached to a game object).
// Main thread.
#include "ScriptAPI/Object.h"

namespace QuarnEngine
{
class Component : public Object
{
    SCRIPT_CLASS(Component, Object)
};
} // namespace QuarnEngine

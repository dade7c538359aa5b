#pragma once
// QuarnEngine.Sprite: the script face of an engine sprite: its local bounds (the rectangle in units about
// the pivot). A destroyed sprite raises NullReferenceException. Main thread.
#include "ScriptAPI/Bounds.h"
#include "ScriptAPI/Object.h"

namespace QuarnEngine
{
class Sprite : public Object
{
    SCRIPT_CLASS(Sprite, Object)

public:
    Bounds get_bounds();
};
} // namespace QuarnEngine

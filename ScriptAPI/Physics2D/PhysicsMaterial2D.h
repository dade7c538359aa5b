#pragma once
// QuarnEngine.PhysicsMaterial2D: the script face of a 2D physics material asset, its friction and
// bounciness as the engine material holds them. A destroyed material raises NullReferenceException.
// Main thread.
#include "ScriptAPI/Core/Object.h"

namespace QuarnEngine
{
class PhysicsMaterial2D : public Object
{
    SCRIPT_CLASS(PhysicsMaterial2D, Object)

public:
    float get_bounciness();
    float get_friction();
};
} // namespace QuarnEngine

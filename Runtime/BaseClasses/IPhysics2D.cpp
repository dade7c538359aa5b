/*
 * Keeps the published 2D physics interface in a plain, non-atomic pointer, so a worker reading it
 * during publishing would race.
 */
#include "Runtime/BaseClasses/IPhysics2D.h"

namespace IPhysics2DCpp
{
IPhysics2D* s_Module = nullptr;
} // namespace IPhysics2DCpp

IPhysics2D::~IPhysics2D() = default;

IPhysics2D* GetPhysicsManager2DModule()
{
    return IPhysics2DCpp::s_Module;
}

void SetPhysicsManager2DModule(IPhysics2D* physics)
{
    IPhysics2DCpp::s_Module = physics;
}

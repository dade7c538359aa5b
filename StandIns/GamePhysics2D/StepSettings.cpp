/*
 * Sets four stepping switches on a world, overwriting whatever each of them held before.
 */
#include "StandIns/GamePhysics2D/StepSettings.h"

#include <box2d/b2_world.h>

namespace GamePhysics
{
void ApplyStepSettings(b2World& world)
{
    world.SetContinuousPhysics(true);
    world.SetWarmStarting(true);
    world.SetAllowSleeping(true);
    world.SetSubStepping(false);
}
} // namespace GamePhysics

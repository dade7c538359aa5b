/*
 * Maps the generator's draws, each in [0, 1), linearly onto a float range; the direction functions
 * take one full-range draw per component.
 */
#include "Game/Simulation/RandomExtensions.h"

#include "ScriptAPI/Core/Vector2.h"

namespace Brenvik
{
float RandomExtensions::NextFloat(Ref<System::Random> r)
{
    // A draw of 0 gives the lowest finite float and 0.5 gives 0.
    return static_cast<float>(r->NextDouble() * 6.805646932770577e38 - 3.4028234663852886e38);
}

float RandomExtensions::NextFloat(Ref<System::Random> r, float min, float max)
{
    const double low = min;
    // Widened before the subtraction, so finite bounds cannot overflow it: 2, 4 and a draw of 0.25
    // give 2.5.
    return static_cast<float>(low + (static_cast<double>(max) - low) * r->NextDouble());
}

QuarnEngine::Vector3 RandomExtensions::NextDirection2D(Ref<System::Random> r)
{
    QuarnEngine::Vector2 direction;
    direction.x = NextFloat(r);
    direction.y = NextFloat(r);
    const QuarnEngine::Vector2 normalized = direction.get_normalized();
    return QuarnEngine::Vector3{normalized.x, normalized.y, 0.0f};
}

QuarnEngine::Vector3 RandomExtensions::NextDirection3D(Ref<System::Random> r)
{
    QuarnEngine::Vector3 direction;
    direction.x = NextFloat(r);
    direction.y = NextFloat(r);
    direction.z = NextFloat(r);
    return direction.get_normalized();
}
} // namespace Brenvik

#include "Runtime/Math/Random/RandomShapes.h"

#include <bit>
#include <cmath>

namespace RandomShapes
{
// 2 pi and 1/3 as float bit patterns, so the draws reproduce bit for bit.
const float kTwoPi = std::bit_cast<float>(0x40C90FDBu);
const float kOneThird = std::bit_cast<float>(0x3EAAAAABu);

// z uniform in [-1, 1] and an angle uniform in [0, 2 pi] make a uniform point on the sphere
// (Archimedes' hat-box theorem): two draws.
Vector3f UnitSphereDirection(Rand& rand)
{
    const float r1 = rand.GetFloat();
    const float z = (1.0f - r1) - r1;
    const float angle = rand.Range(0.0f, kTwoPi);
    const float planar = std::sqrt(1.0f - z * z);
    return Vector3f(planar * std::cos(angle), planar * std::sin(angle), z);
}
} // namespace RandomShapes

Vector3f RandomPointInsideUnitSphere(Rand& rand)
{
    const Vector3f direction = RandomShapes::UnitSphereDirection(rand);
    // The cube root spreads points evenly by volume rather than crowding the centre.
    const float radius = std::pow(rand.GetFloat(), RandomShapes::kOneThird);
    return direction * radius;
}

Vector3f RandomPointOnUnitSphere(Rand& rand)
{
    return RandomShapes::UnitSphereDirection(rand);
}

Vector2f RandomPointInsideUnitCircle(Rand& rand)
{
    const float angle = rand.Range(0.0f, RandomShapes::kTwoPi);
    // The square root spreads points evenly by area.
    const float radius = std::sqrt(rand.Range(0.0f, 1.0f));
    return Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

#pragma once
// GamePhysics.RayReceiver: what a native caller of World.RayCast hands in instead of a script callback:
// one call for every fixture the segment crosses, in Box2D's order, answered as the script callback is
// (-1 skip it, 0 stop, a fraction clip the segment there, 1 go on). No script object is made per cast.
#include "ScriptAPI/Core/Vector2.h"

namespace GamePhysics
{
using QuarnEngine::Vector2;
class Fixture;

class RayReceiver
{
public:
    virtual float ReportFixture(Fixture& fixture, Vector2 point, Vector2 normal, float fraction) = 0;

protected:
    ~RayReceiver() = default;
};
} // namespace GamePhysics

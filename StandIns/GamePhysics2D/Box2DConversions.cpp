/*
 * Copies x and y one for one; no scaling or axis change happens on either way.
 */
#include "StandIns/GamePhysics2D/Box2DConversions.h"

#include <box2d/b2_math.h>

namespace GamePhysics
{
b2Vec2 ToLibrary(QuarnEngine::Vector2 value)
{
    return b2Vec2(value.x, value.y);
}

QuarnEngine::Vector2 ToVector2(const b2Vec2& value)
{
    return QuarnEngine::Vector2{value.x, value.y};
}
} // namespace GamePhysics

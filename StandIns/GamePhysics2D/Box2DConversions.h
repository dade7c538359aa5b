#pragma once
// The border between the engine's 2D vectors and Box2D's: both carry x and y unchanged. Only .cpp files
// that include Box2D call these.
#include "ScriptAPI/Core/Vector2.h"

struct b2Vec2;

namespace GamePhysics
{
b2Vec2 ToLibrary(QuarnEngine::Vector2 value);
QuarnEngine::Vector2 ToVector2(const b2Vec2& value);
} // namespace GamePhysics

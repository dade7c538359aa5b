#pragma once
// QuarnEngine.Collider2D, QuarnEngine.EdgeCollider2D and QuarnEngine.PolygonCollider2D: the script
// wrappers of engine 2D colliders. Collider2D is also the argument of the trigger messages
// ("OnTriggerEnter2D" and the rest). A destroyed collider raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace QuarnEngine
{
class Collider2D : public Behaviour
{
    SCRIPT_CLASS(Collider2D, Behaviour)

public:
    // Makes the collider's shapes triggers (sensors) or solid ones; the shapes are built again when
    // the value changes.
    void set_isTrigger(bool value);
};

class EdgeCollider2D : public Collider2D
{
    SCRIPT_CLASS(EdgeCollider2D, Collider2D)

public:
    // The points of the edge chain, in the collider's space; fewer than two (or null) change nothing.
    void set_points(ScriptRuntime::Ref<System::Array<Vector2>> value);
};

class PolygonCollider2D : public Collider2D
{
    SCRIPT_CLASS(PolygonCollider2D, Collider2D)

public:
    // One path of these points; none (or null) changes nothing.
    void set_points(ScriptRuntime::Ref<System::Array<Vector2>> value);
    void set_pathCount(int32_t value);
    // Replaces the path at the index. A negative index raises ArgumentOutOfRangeException and a null
    // array ArgumentNullException for "points"; an index past the paths is refused by the engine.
    void SetPath(int32_t index, ScriptRuntime::Ref<System::Array<Vector2>> points);
};
} // namespace QuarnEngine

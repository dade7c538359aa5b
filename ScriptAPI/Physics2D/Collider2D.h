#pragma once
// QuarnEngine.Collider2D: the script wrapper of an engine 2D collider, the argument of the trigger
// messages ("OnTriggerEnter2D" and the rest). A destroyed collider raises NullReferenceException. Main
// thread.
#include "ScriptAPI/Behaviour.h"

namespace QuarnEngine
{
class Collider2D : public Behaviour
{
    SCRIPT_CLASS(Collider2D, Behaviour)

public:
    // Makes the collider's shapes triggers (sensors) or solid ones; the shapes are built again.
    void set_isTrigger(bool value);
};
} // namespace QuarnEngine

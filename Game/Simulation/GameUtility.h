#pragma once
// GameUtility: small stateless functions the game's components share: the mirror sign of a transform,
// the signed angle and cross product of 2D vectors, a 2D offset of a 3D vector, the world point of a
// contact, and the simulation routines' delayed call and routine start.
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace GamePhysics
{
class Contact;
}

namespace Brenvik
{
using ScriptRuntime::Ref;
class SimulationRoutine;

class GameUtility final : public System::Object
{
    SCRIPT_CLASS(GameUtility, System::Object)

public:
    // Runs the action after delay seconds of simulated time, inside a simulation step; a delay of exactly
    // 0 runs it now and returns null. Stopping the returned routine drops the action.
    static Ref<SimulationRoutine> DelayedCall(Ref<QuarnEngine::Component> owner, Ref<System::Action<>> action,
                                              float delay);
    // A simulation routine for owner and body, registered with the stepper and started.
    static Ref<SimulationRoutine> StartRoutine(Ref<QuarnEngine::Component> owner,
                                               Ref<System::Collections::IEnumerator> body);
    // The world position of the contact's point 0 or 1; (0, 0) for any other index, without touching the
    // contact.
    static QuarnEngine::Vector2 GetContactPoint(Ref<GamePhysics::Contact> contact, int32_t index);
    // (v.x + d.x, v.y + d.y, v.z)
    static QuarnEngine::Vector3 AddXY(QuarnEngine::Vector3 v, QuarnEngine::Vector2 d);
    // -1 when the transform's rotation turns +z into a vector with negative z (the object is turned
    // over about x or y), else +1; a null transform raises NullReferenceException (TransformMirror,
    // which the physics components use).
    static float MirrorSign(Ref<QuarnEngine::Transform> transform);
    // Degrees from the first vector to the second, counter-clockwise positive, in (-180, 180].
    static float SignedAngle(QuarnEngine::Vector2 from, QuarnEngine::Vector2 to);
    static float Cross(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b);
};
} // namespace Brenvik

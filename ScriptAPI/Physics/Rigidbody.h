#pragma once
// QuarnEngine.Rigidbody: the script wrapper of an engine 3D rigid body: its velocities, pose,
// kinematic switch and forces. Velocities written on frozen axes are zeroed by the body. A destroyed
// body raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace QuarnEngine
{
// How a force applies: over time or at once, scaled by the mass or not.
enum class ForceMode : int32_t
{
    Force = 0,
    Impulse = 1,
    VelocityChange = 2,
    Acceleration = 5,
};

class Rigidbody : public Component
{
    SCRIPT_CLASS(Rigidbody, Component)

public:
    // Zero while the body has no kit actor.
    Vector3 get_velocity();
    void set_velocity(Vector3 value);
    Vector3 get_angularVelocity();
    void set_angularVelocity(Vector3 value);
    bool get_isKinematic();
    void set_isKinematic(bool value);
    // Sets or clears all three rotation freezes.
    void set_freezeRotation(bool value);
    Vector3 get_position();
    void set_position(Vector3 value);
    Quaternion get_rotation();
    void set_maxAngularVelocity(float value);
    void MovePosition(Vector3 position);
    void MoveRotation(Quaternion rot);
    void AddForce(Vector3 force);
    void AddForce(Vector3 force, ForceMode mode);
    // The torque in the body's own space.
    void AddRelativeTorque(Vector3 torque, ForceMode mode);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::ForceMode)

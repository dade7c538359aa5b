#pragma once
// QuarnEngine.Collision and QuarnEngine.ContactPoint: what a collision message ("OnCollisionEnter"
// and the rest) hands a script, as the receiving side sees it. The 3D physics module makes and fills
// them (Modules/Physics/ScriptingCollision.h holds the same layouts); with "m_ReuseCollisionCallbacks"
// one object and one contact array serve every message, so a script keeps what it needs of them, not
// the objects. Main thread.
#include "ScriptAPI/Core/Vector3.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
// One point of a collision; colliders are instance IDs. The normal points towards the receiving side.
struct ContactPoint
{
    SCRIPT_STRUCT(ContactPoint)
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    float m_Separation;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
};
static_assert(sizeof(ContactPoint) == 36);
static_assert(offsetof(ContactPoint, m_Normal) == 12 && offsetof(ContactPoint, m_ThisColliderInstanceID) == 24 &&
              offsetof(ContactPoint, m_Separation) == 32);

class Collision : public System::Object
{
    SCRIPT_CLASS(Collision, System::Object)

public:
    Vector3 get_impulse() const { return m_Impulse; }
    // The other side's velocity minus the receiving side's.
    Vector3 get_relativeVelocity() const { return m_RelativeVelocity; }
    int32_t get_contactCount() const { return m_ContactCount; }
    // The point at the index; IndexOutOfRangeException outside 0 .. contactCount - 1.
    ContactPoint GetContact(int32_t index);
    // A copy of the points made at the first call, the same array afterwards; ArgumentNullException
    // when the engine gave no points.
    ScriptRuntime::Ref<System::Array<ContactPoint>> get_contacts();

    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    int32_t m_Rigidbody; // the other side's body (0: none)
    int32_t m_Collider;  // the other side's collider
    int32_t m_ContactCount;
    // The engine's points (the shared array with reuse on, which may be longer).
    ScriptRuntime::Ref<System::Array<ContactPoint>> m_ReusedContacts;
    ScriptRuntime::Ref<System::Array<ContactPoint>> m_LegacyContacts;
};
} // namespace QuarnEngine

#pragma once
// QuarnEngine.Collision2D and QuarnEngine.ContactPoint2D: what a collision message
// ("OnCollisionEnter2D" and the rest) hands a script, as the receiving collider sees it. The engine's
// 2D physics manager makes and fills them (Modules/Physics2D/ScriptingCollision2D.h holds the same
// layouts); with "m_ReuseCollisionCallbacks" one object and one contact array serve every callback,
// so a script keeps what it needs of them, not the objects. Main thread.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
// One point of a collision. Colliders and rigid bodies are instance IDs (0: none).
struct ContactPoint2D
{
    SCRIPT_STRUCT(ContactPoint2D)
    Vector2 m_Point;
    Vector2 m_Normal; // from the other collider towards the receiving one
    Vector2 m_RelativeVelocity;
    float m_Separation;
    float m_NormalImpulse;
    float m_TangentImpulse;
    int32_t m_Collider;      // the other collider
    int32_t m_OtherCollider; // the receiving one
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    int32_t m_Enabled;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_separation() const { return m_Separation; }
    float get_normalImpulse() const { return m_NormalImpulse; }
    bool get_enabled() const { return m_Enabled != 0; }
};
static_assert(sizeof(ContactPoint2D) == 56);
static_assert(offsetof(ContactPoint2D, m_RelativeVelocity) == 16 && offsetof(ContactPoint2D, m_Separation) == 24 &&
              offsetof(ContactPoint2D, m_Collider) == 36 && offsetof(ContactPoint2D, m_Enabled) == 52);

class Collision2D : public System::Object
{
    SCRIPT_CLASS(Collision2D, System::Object)

public:
    int32_t get_contactCount() const { return m_ContactCount; }
    Vector2 get_relativeVelocity() const { return m_RelativeVelocity; }
    bool get_enabled() const { return m_Enabled != 0; }
    // The point at the index; IndexOutOfRangeException outside 0 .. contactCount - 1.
    ContactPoint2D GetContact(int32_t index);

    int32_t m_Collider;      // the other collider
    int32_t m_OtherCollider; // the receiving one
    int32_t m_Rigidbody;
    int32_t m_OtherRigidbody;
    Vector2 m_RelativeVelocity;
    int32_t m_Enabled;
    int32_t m_ContactCount;
    // The points: in the shared array with reuse on (it may be longer), else in an array of their own.
    ScriptRuntime::Ref<System::Array<ContactPoint2D>> m_ReusedContacts;
    ScriptRuntime::Ref<System::Array<ContactPoint2D>> m_LegacyContacts;
};
} // namespace QuarnEngine

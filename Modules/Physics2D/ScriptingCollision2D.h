#pragma once
// The script side's collision data as the 2D physics manager writes it: QuarnEngine.ContactPoint2D
// (the elements of a collision's contact array) and the fields of QuarnEngine.Collision2D after its
// object header. The script classes declare the same fields in the same order; the script API's
// tests compare the registered offsets with these. Plain layouts, any thread.
#include "Runtime/Math/Vector2f.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

struct ScriptingContactPoint2D
{
    Vector2f point;
    Vector2f normal; // from the other collider towards the receiver
    Vector2f relativeVelocity;
    float separation;
    float normalImpulse;
    float tangentImpulse;
    int32_t collider; // instance IDs: the other collider, the receiver, their rigid bodies (0: none)
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    int32_t enabled;
};
static_assert(sizeof(ScriptingContactPoint2D) == 56);
static_assert(offsetof(ScriptingContactPoint2D, relativeVelocity) == 16 &&
              offsetof(ScriptingContactPoint2D, separation) == 24 &&
              offsetof(ScriptingContactPoint2D, collider) == 36 && offsetof(ScriptingContactPoint2D, enabled) == 52);

// After the object header (kScriptingObjectHeaderSize); array fields are counted references.
struct ScriptingCollision2DFields
{
    int32_t collider;
    int32_t otherCollider;
    int32_t rigidbody;
    int32_t otherRigidbody;
    Vector2f relativeVelocity;
    int32_t enabled;
    int32_t contactCount;
    ScriptingArrayPtr reusedContacts; // the manager's shared array, with reuse on
    ScriptingArrayPtr legacyContacts; // an array of exactly contactCount, with reuse off
};
static_assert(offsetof(ScriptingCollision2DFields, relativeVelocity) == 16 &&
              offsetof(ScriptingCollision2DFields, contactCount) == 28 &&
              offsetof(ScriptingCollision2DFields, reusedContacts) == 32 &&
              offsetof(ScriptingCollision2DFields, legacyContacts) == 40);

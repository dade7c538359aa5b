#pragma once
// The script side's collision data as the 3D physics module writes it: QuarnEngine.ContactPoint (the
// elements of a collision's contact array) and the fields of QuarnEngine.Collision after its object
// header. The script classes declare the same fields in the same order; the script API's tests
// compare their offsets with these. Plain layouts, any thread.
#include "Runtime/Math/Vector3f.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

struct ScriptingContactPoint
{
    Vector3f point;
    Vector3f normal; // towards the receiving side
    int32_t thisCollider; // instance IDs: the receiving side's collider, the other side's
    int32_t otherCollider;
    float separation;
};
static_assert(sizeof(ScriptingContactPoint) == 36);
static_assert(offsetof(ScriptingContactPoint, normal) == 12 && offsetof(ScriptingContactPoint, thisCollider) == 24 &&
              offsetof(ScriptingContactPoint, separation) == 32);

// After the object header (kScriptingObjectHeaderSize); array fields are counted references.
struct ScriptingCollisionFields
{
    Vector3f impulse;
    Vector3f relativeVelocity; // the other side's velocity minus the receiving side's
    int32_t rigidbody;         // the other side's body (0: none)
    int32_t collider;          // the other side's collider
    int32_t contactCount;
    ScriptingArrayPtr reusedContacts; // the points: the module's shared array with reuse on
    ScriptingArrayPtr legacyContacts; // the copy script code asks for, made by the script side
};
static_assert(offsetof(ScriptingCollisionFields, relativeVelocity) == 12 &&
              offsetof(ScriptingCollisionFields, contactCount) == 32 &&
              offsetof(ScriptingCollisionFields, reusedContacts) == 40 &&
              offsetof(ScriptingCollisionFields, legacyContacts) == 48);

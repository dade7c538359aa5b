// The 2D physics manager's script collision data (PhysicsManager2D.h): the Collision2D objects the
// collision callbacks hand to script code, and the game object a collider reports as.
#include "Modules/Physics2D/Generated/Physics2DScriptingClasses.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/ScriptingCollision2D.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"

#include <algorithm>
#include <cstring>

namespace PhysicsManager2DCollisionsCpp
{
// A null object gives 0, the id that GetColliderGameObject answers with null, so a missing body or
// collider needs no separate flag in the script data.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The offset counts from the first field after the object header, not from the object's start. A
// null array clears the reference.
void StoreArray(char* fields, size_t offset, ScriptingArrayPtr array)
{
    ScriptingObjectStoreField(fields + offset, reinterpret_cast<ScriptingObjectPtr>(array));
}
} // namespace PhysicsManager2DCollisionsCpp

ScriptingArrayPtr PhysicsManager2D::GetReusableContactArray() const
{
    return reinterpret_cast<ScriptingArrayPtr>(m_ReusableContactArray.Resolve());
}

// With reuse the result may be longer than asked for, so its length is not the number of contacts.
// A first call for 3 points makes 128 elements, a later one for 200 replaces them with 200, and a
// call for 5 after that gets the same 200 back.
ScriptingArrayPtr PhysicsManager2D::GetContactArray(int32_t count, bool reuse)
{
    const Physics2DScriptingClasses* classes = GetPhysics2DScriptingClasses();
    ScriptingClassPtr element = classes != nullptr ? classes->contactPoint2D : nullptr;
    if (element == nullptr)
        return nullptr;
    constexpr int32_t kElementSize = static_cast<int32_t>(sizeof(ScriptingContactPoint2D));
    if (!reuse)
        return ScriptingArrayNew(element, kElementSize, count);
    ScriptingArrayPtr shared = GetReusableContactArray();
    // Elements past the count are not cleared and may still hold an earlier collision's points.
    if (shared != nullptr && ScriptingArrayLength(shared) >= count)
        return shared;
    // Too short: one of exactly this length replaces it; the first holds at least the start capacity.
    const int32_t length = shared == nullptr ? std::max(kContactArrayStartCapacity, count) : count;
    m_ReusableContactArray.Release();
    shared = ScriptingArrayNew(element, kElementSize, length);
    // The strong handle keeps the array alive between callbacks, when no script may refer to it.
    m_ReusableContactArray.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(shared));
    return shared;
}

// Builds one receiver's view of a contact pair. With reuse, each call overwrites the object and
// array filled by the previous one, so script code that keeps a collision sees it change at the
// next callback.
ScriptingObjectPtr PhysicsManager2D::GetCollision2D(const ContactPairRecord2D& record)
{
    using namespace PhysicsManager2DCollisionsCpp;
    const Physics2DScriptingClasses* classes = GetPhysics2DScriptingClasses();
    if (classes == nullptr || classes->collision2D == nullptr || classes->contactPoint2D == nullptr)
        return nullptr;
    const Physics2DSettings* settings = GetPhysics2DSettingsIfExists();
    const bool reuse = settings != nullptr && settings->GetReuseCollisionCallbacks();
    // Seen from the receiver: "collider" is the other one, normals and velocities point at it.
    const bool receiverIsB = record.receivingCollider == record.colliderB;
    // The record is laid out for collider A. For receiver B the ids swap and the vectors flip: a
    // normal of (0, 1) reaches B as (0, -1).
    const float sign = receiverIsB ? -1.0f : 1.0f;
    const int32_t own = InstanceIDOf(receiverIsB ? record.colliderB : record.colliderA);
    const int32_t other = InstanceIDOf(receiverIsB ? record.colliderA : record.colliderB);
    const int32_t ownBody = InstanceIDOf(receiverIsB ? record.rigidbodyB : record.rigidbodyA);
    const int32_t otherBody = InstanceIDOf(receiverIsB ? record.rigidbodyA : record.rigidbodyB);
    // Sizes the array, while the loops below write as many points as the entries' pointCount
    // values add up to. The two must agree, as the writes have no bounds check.
    const int32_t count = record.GetContactCount();

    ScriptingObjectPtr collision = reuse ? m_ReusableCollision.Resolve() : nullptr;
    if (collision == nullptr)
    {
        collision = ScriptingObjectNew(classes->collision2D);
        if (collision == nullptr)
            return nullptr;
        if (reuse)
            m_ReusableCollision.AcquireStrong(collision);
    }
    ScriptingArrayPtr contacts = GetContactArray(count, reuse);
    if (contacts == nullptr)
        return nullptr;

    auto* points = static_cast<ScriptingContactPoint2D*>(
        ScriptingArrayGetElementAddress(contacts, sizeof(ScriptingContactPoint2D), 0));
    // Runs on across the entries, which flattens them: entries of 2 and 1 points fill elements 0,
    // 1 and 2.
    int32_t written = 0;
    for (int32_t e = 0; e < record.entryCount; ++e)
    {
        const ContactEntry2D& entry = record.entries[e];
        for (int32_t p = 0; p < entry.pointCount; ++p)
        {
            ScriptingContactPoint2D& point = points[written++];
            point.point = entry.points[p];
            point.normal = entry.normal * sign;
            point.relativeVelocity = entry.relativeVelocities[p] * sign;
            // Separation and the impulses are scalars and are copied as stored, without the
            // receiver's sign.
            point.separation = entry.separations[p];
            point.normalImpulse = entry.normalImpulses[p];
            point.tangentImpulse = entry.tangentImpulses[p];
            point.collider = other;
            point.otherCollider = own;
            point.rigidbody = otherBody;
            point.otherRigidbody = ownBody;
            point.enabled = record.enabled ? 1 : 0;
        }
    }

    char* fields = reinterpret_cast<char*>(collision) + kScriptingObjectHeaderSize;
    ScriptingCollision2DFields values;
    // Starts from the object's present contents, so that a plain field not set below is written
    // back unchanged.
    std::memcpy(&values, fields, sizeof(values));
    values.collider = other;
    values.otherCollider = own;
    values.rigidbody = otherBody;
    values.otherRigidbody = ownBody;
    // The collision's velocity is that of the first entry's first point, or zero for a record
    // without entries.
    values.relativeVelocity =
        record.entryCount > 0 ? record.entries[0].relativeVelocities[0] * sign : Vector2f(0.0f, 0.0f);
    values.enabled = record.enabled ? 1 : 0;
    // Tells readers how many elements are valid, which the length of a reused array does not.
    values.contactCount = count;
    // The plain fields first; the references through the runtime's counted stores.
    std::memcpy(fields, &values, offsetof(ScriptingCollision2DFields, reusedContacts));
    // One of the two fields gets the array and the other null, so which one is set shows whether
    // the contacts are shared or belong to this collision alone.
    StoreArray(fields, offsetof(ScriptingCollision2DFields, reusedContacts), reuse ? contacts : nullptr);
    StoreArray(fields, offsetof(ScriptingCollision2DFields, legacyContacts), reuse ? nullptr : contacts);
    return collision;
}

// A collider attached to a body reports as the body's game object, which may differ from its own,
// for instance when it sits on a child. Null for id 0 or an id that no longer resolves to a
// collider.
GameObject* PhysicsManager2D::GetColliderGameObject(int32_t colliderInstanceID)
{
    if (colliderInstanceID == 0)
        return nullptr;
    const Collider2D* collider = PPtr<Collider2D>(colliderInstanceID).Resolve();
    if (collider == nullptr)
        return nullptr;
    if (const Rigidbody2D* rigidbody = collider->GetAttachedRigidbody(false))
        return rigidbody->GetGameObjectPtr();
    return collider->GetGameObjectPtr();
}

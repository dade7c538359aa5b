/*
 * Implements the physics interface published through SetPhysicsModule. Most methods are thin: they
 * fetch the physics manager or cast the given component, forward the call, and give a neutral
 * answer (false, -1, null, zero or the default gravity) when there is nothing to forward to. Three
 * do work of their own: CreateScriptCollision turns a native contact report into a script object
 * seen from one side, GetColliderGeometry describes a collider in world space, and
 * GetCollidersInChildren filters a component search. Starting and stopping go through the module
 * registry, with a loaded flag that makes a repeated call do nothing.
 */
#include "Modules/Physics/PhysicsModule.h"

#include "Modules/Physics/CollisionMeshCreation.h"
#include "Modules/Physics/Generated/PhysicsScriptingClasses.h"
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/PhysicsScene.h"
#include "Modules/Physics/PhysicsQuery.h"
#include "Modules/Physics/Public/BoxCollider.h"
#include "Modules/Physics/Public/CapsuleCollider.h"
#include "Modules/Physics/Public/Collider.h"
#include "Modules/Physics/Public/MeshCollider.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Modules/Physics/Public/Rigidbody.h"
#include "Modules/Physics/Public/SphereCollider.h"
#include "Modules/Physics/ScriptingCollision.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Scripting/GameObjectQueries.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Utilities/ModuleRegistry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace PhysicsModuleCpp
{
// Set last on start and cleared last on stop, and the guard that both functions test first.
bool s_Loaded = false;
PhysicsModule* s_Module = nullptr;

// The first shared array has at least this many elements, so that small contact counts do not each
// force a new one.
constexpr int32_t kReusedContactsCapacity = 64;
// Answer of GetGravity while there is no physics manager; a manager's own value takes precedence.
constexpr Vector3f kDefaultGravity{0.0f, -9.81f, 0.0f};

// Script structures refer to objects by ID, and 0 stands for none, for instance when the other
// side of a contact has no rigidbody.
int32_t InstanceIDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The shared array when it holds the points, else one of exactly their count in its place (the first
// one of at least the start capacity); a new array of the count without reuse.
ScriptingArrayPtr ContactArray(ScriptingClassPtr element, int32_t count, bool reuse)
{
    constexpr int32_t kElementSize = static_cast<int32_t>(sizeof(ScriptingContactPoint));
    if (!reuse)
        return ScriptingArrayNew(element, kElementSize, count);
    ScriptingGCHandle& handle = GetPhysicsStatics().m_ReusedContacts;
    ScriptingArrayPtr shared = reinterpret_cast<ScriptingArrayPtr>(handle.Resolve());
    // The array handed back may be longer than the count, with old points behind the new ones, so
    // readers must go by contactCount and not by its length.
    if (shared != nullptr && ScriptingArrayLength(shared) >= count)
        return shared;
    // A first message with 5 points makes 64 elements; a later one with 100 replaces them by
    // exactly 100; one with 70 after that finds the 100 large enough.
    const int32_t length = shared == nullptr ? std::max(kReusedContactsCapacity, count) : count;
    handle.Release();
    shared = ScriptingArrayNew(element, kElementSize, length);
    // The strong handle keeps the array alive between messages, when no script may be holding it.
    // The old array was let go just before, since the handle keeps one object at a time.
    handle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(shared));
    return shared;
}
// Null in, or a component of another type, gives null out, so callers need one test for both. The
// const cast is kept in this one place, and lets const and non-const callers share the function.
Rigidbody* BodyOf(const Quarn::Component* component)
{
    return const_cast<Rigidbody*>(dynamic_cast<const Rigidbody*>(component));
}

// Largest size of the three regardless of sign: (-3, 2, 1) gives 3. GetColliderGeometry uses it to
// scale spheres.
float MaxAbs(const Vector3f& v)
{
    return std::max(std::fabs(v.x), std::max(std::fabs(v.y), std::fabs(v.z)));
}
} // namespace PhysicsModuleCpp

Vector3f PhysicsModule::GetGravity()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetGravity() : PhysicsModuleCpp::kDefaultGravity;
}

physx::PxBase* PhysicsModule::CreateCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions,
                                                  const Matrix3x3f& matrix, int32_t transformFlags)
{
    return CreateKitMeshWithOptions(mesh, convex, cookingOptions, matrix, transformFlags);
}

// Ends in the same call as ReleaseConvexMesh and ReleaseKitObject; nothing here depends on which
// kind of mesh it is.
void PhysicsModule::ReleaseTriangleMesh(physx::PxBase* mesh)
{
    ReleaseKitMesh(mesh);
}

void PhysicsModule::ReleaseConvexMesh(physx::PxBase* mesh)
{
    ReleaseKitMesh(mesh);
}

// Builds the message for one of the two parties. The report is stored from the first party's view,
// so for the second the normals change sign and first and second swap places. Returns null when
// the script classes are missing or an allocation fails.
ScriptingObjectPtr PhysicsModule::CreateScriptCollision(const ContactReport& report)
{
    using namespace PhysicsModuleCpp;
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    if (classes == nullptr || classes->collision == nullptr || classes->contactPoint == nullptr)
        return nullptr;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    const bool reuse = manager != nullptr && manager->GetReuseCollisionCallbacks();
    const bool secondTold = report.m_Side != 0;
    const int32_t count = static_cast<int32_t>(report.m_PointCount);

    ScriptingGCHandle& reused = GetPhysicsStatics().m_ReusedCollision;
    // With reuse on, each message overwrites the same object, so a script that keeps it sees the
    // values of later collisions. An empty handle gives null and leads to the creation below.
    ScriptingObjectPtr collision = reuse ? reused.Resolve() : nullptr;
    if (collision == nullptr)
    {
        collision = ScriptingObjectNew(classes->collision);
        if (collision == nullptr)
            return nullptr;
        // The handle is taken after the null test, so it is not set for a failed allocation.
        if (reuse)
            reused.AcquireStrong(collision);
    }
    ScriptingArrayPtr contacts = ContactArray(classes->contactPoint, count, reuse);
    // With reuse on, the collision object stays in its handle after this return and serves the
    // next message.
    if (contacts == nullptr)
        return nullptr;
    auto* points =
        static_cast<ScriptingContactPoint*>(ScriptingArrayGetElementAddress(contacts, sizeof(ScriptingContactPoint), 0));
    // Without points nothing is copied and the array keeps what it held.
    for (int32_t i = 0; i < count && report.m_Points != nullptr; ++i)
    {
        const ContactReportPoint& source = report.m_Points[i];
        ScriptingContactPoint& point = points[i];
        point.point = source.m_Point;
        // A stored normal of (0, 1, 0) reaches the first party as it is and the second as (0, -1,
        // 0), so each side gets it from its own view.
        point.normal = secondTold ? -source.m_Normal : source.m_Normal;
        point.thisCollider = InstanceIDOf(secondTold ? source.m_SecondCollider : source.m_FirstCollider);
        point.otherCollider = InstanceIDOf(secondTold ? source.m_FirstCollider : source.m_SecondCollider);
        point.separation = source.m_Separation;
    }

    // The native structure mirrors the script fields, which begin right after the object header.
    char* fields = reinterpret_cast<char*>(collision) + kScriptingObjectHeaderSize;
    ScriptingCollisionFields values;
    // Starts from the object's present contents, so anything not assigned below keeps its value in
    // the copy.
    std::memcpy(&values, fields, sizeof(values));
    values.impulse = report.m_Impulse;
    // The two parties get opposite signs: a stored (2, 0, 0) is (-2, 0, 0) for the first and (2,
    // 0, 0) for the second.
    values.relativeVelocity = secondTold ? report.m_RelativeVelocity : -report.m_RelativeVelocity;
    // This and the collider below name the other party, not the one being told.
    values.rigidbody = InstanceIDOf(secondTold ? report.m_FirstBody : report.m_SecondBody);
    values.collider = InstanceIDOf(secondTold ? report.m_FirstCollider : report.m_SecondCollider);
    // Goes with the array as its valid length, since a reused array can hold more elements than
    // this message has points.
    values.contactCount = count;
    // The plain fields first; the references through the runtime's counted stores.
    std::memcpy(fields, &values, offsetof(ScriptingCollisionFields, reusedContacts));
    ScriptingObjectStoreField(fields + offsetof(ScriptingCollisionFields, reusedContacts),
                              reinterpret_cast<ScriptingObjectPtr>(contacts));
    // A reused object may still refer to something from an earlier message here; storing null
    // drops it.
    ScriptingObjectStoreField(fields + offsetof(ScriptingCollisionFields, legacyContacts), nullptr);
    return collision;
}

// Takes half sizes, unlike the full sizes in PhysicsColliderGeometry. Without a manager it returns
// false and the collector gets nothing.
bool PhysicsModule::OverlapBox(int32_t sceneHandle, const Vector3f& centre, const Vector3f& halfExtents,
                               const Quaternionf& orientation, int32_t layerMask, int32_t triggerInteraction,
                               PhysicsColliderCollector& collector)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr &&
           manager->GetPhysicsQuery().OverlapBoxCollect(sceneHandle, centre, halfExtents, orientation, layerMask,
                                                        static_cast<QueryTriggerInteraction>(triggerInteraction),
                                                        collector);
}

// Describes the collider by kind, world position, rotation and full size. Rely on the output only
// when the result is true: on an early failure it is untouched, while for a mesh collider without
// a mesh, or a collider of another kind, it has been reset and partly filled.
bool PhysicsModule::GetColliderGeometry(Collider* collider, PhysicsColliderGeometry& out)
{
    using namespace PhysicsModuleCpp;
    using Kind = PhysicsColliderGeometry::Kind;
    if (collider == nullptr || collider->GetGameObjectPtr() == nullptr)
        return false;
    Transform& transform = *collider->GetGameObject().QueryTransform();
    const Vector3f scale = transform.GetWorldScaleLossy();
    out = PhysicsColliderGeometry();
    out.m_Collider = collider;
    out.m_Rotation = transform.GetRotation();
    if (const BoxCollider* box = dynamic_cast<const BoxCollider*>(collider))
    {
        out.m_Kind = Kind::Box;
        out.m_Position = transform.TransformPoint(box->GetCenter());
        const Vector3f& size = box->GetSize();
        // The absolute value keeps sizes positive under mirrored scales: size 2 with scale -3
        // gives 6.
        out.m_Size = Vector3f(std::fabs(size.x * scale.x), std::fabs(size.y * scale.y), std::fabs(size.z * scale.z));
        return true;
    }
    if (const SphereCollider* sphere = dynamic_cast<const SphereCollider*>(collider))
    {
        out.m_Kind = Kind::Sphere;
        out.m_Position = transform.TransformPoint(sphere->GetCenter());
        // A sphere cannot be stretched, so the largest axis scale applies to all of it: radius 0.5
        // under scale (1, 3, 2) gives a diameter of 3.
        const float diameter = 2.0f * sphere->GetRadius() * MaxAbs(scale);
        out.m_Size = Vector3f(diameter, diameter, diameter);
        return true;
    }
    if (const CapsuleCollider* capsule = dynamic_cast<const CapsuleCollider*>(collider))
    {
        out.m_Kind = Kind::Capsule;
        out.m_Position = transform.TransformPoint(capsule->GetCenter());
        const CapsuleCollider::Dimensions dimensions = capsule->GetScaledDimensions(Vector3f(1.0f, 1.0f, 1.0f));
        const float r = dimensions.radius;
        // The height from the capsule leaves out the round caps, so both are added back: radius
        // 0.5 and height 1 give a size of (1, 2, 1).
        out.m_Size = Vector3f(2.0f * r, dimensions.height + 2.0f * r, 2.0f * r);
        // The description's long axis is local Y: turned onto X (a quarter about -Z) or Z (about X).
        constexpr float kHalfSqrt2 = 0.70710678f;
        // Multiplying on the right applies the turn in the collider's own space, before its world
        // rotation. Direction 1 is already Y and needs none. The constant is the sine and cosine
        // of 45 degrees, half of the quarter turn, as a quaternion wants.
        if (capsule->GetDirection() == 0)
            out.m_Rotation = out.m_Rotation * Quaternionf(0.0f, 0.0f, -kHalfSqrt2, kHalfSqrt2);
        else if (capsule->GetDirection() == 2)
            out.m_Rotation = out.m_Rotation * Quaternionf(kHalfSqrt2, 0.0f, 0.0f, kHalfSqrt2);
        return true;
    }
    if (const MeshCollider* meshCollider = dynamic_cast<const MeshCollider*>(collider))
    {
        Mesh* mesh = meshCollider->GetSharedMesh();
        if (mesh == nullptr)
            return false;
        out.m_Kind = Kind::Mesh;
        // A mesh has no centre offset to add, as its vertices are relative to the transform
        // already.
        out.m_Position = transform.GetPosition();
        // For a mesh this is a factor on the vertices and not a size, so its sign is kept: a
        // mirrored mesh must stay mirrored.
        out.m_Size = scale;
        out.m_Mesh = mesh;
        return true;
    }
    return false;
}

// Replaces the contents of the output list. Being inactive is a matter of the game object and is
// handled by the search; being disabled is a matter of the collider and is handled here
// afterwards.
void PhysicsModule::GetCollidersInChildren(GameObject& gameObject, bool includeInactive, bool includeDisabled,
                                           dynamic_array<Collider*>& out)
{
    dynamic_array<Quarn::Component*> found(kMemTempAlloc);
    ::GetComponentsInChildren(gameObject, includeInactive, Collider::GetTypeStatic(), found);
    out.clear();
    // The search was for the Collider type, so the unchecked cast holds for each result.
    for (Quarn::Component* component : found)
        out.push_back(static_cast<Collider*>(component));
    if (includeDisabled)
        return;
    // Each disabled entry takes the last one in its place.
    for (size_t i = 0; i < out.size();)
    {
        if (out[i]->GetEnabled())
        {
            ++i;
            continue;
        }
        // The index stays put because the entry moved in has not been checked yet. From A, b, c, D
        // with b and c disabled, D takes the place of b, then c is dropped from the end, leaving
        // A, D. This avoids shifting the list, but the order of the search is lost.
        out[i] = out.back();
        out.pop_back();
    }
}

// Sets pose and velocities together, the counterpart of GetRigidbodyState. Null or a component
// that is not a rigidbody is ignored.
void PhysicsModule::SetRigidbodyState(Quarn::Component* body, const PhysicsRigidbodyState& state)
{
    Rigidbody* rigidbody = PhysicsModuleCpp::BodyOf(body);
    if (rigidbody == nullptr)
        return;
    rigidbody->SetPosition(state.m_Position);
    rigidbody->SetRotation(state.m_Rotation);
    rigidbody->SetVelocity(state.m_Velocity);
    rigidbody->SetAngularVelocity(state.m_AngularVelocity);
}

void PhysicsModule::GetRigidbodyState(Quarn::Component* body, PhysicsRigidbodyState& out)
{
    // Reset first, so a component that is not a rigidbody yields the default state and not the
    // caller's old values.
    out = PhysicsRigidbodyState();
    const Rigidbody* rigidbody = PhysicsModuleCpp::BodyOf(body);
    if (rigidbody == nullptr)
        return;
    out.m_Position = rigidbody->GetPosition();
    out.m_Rotation = rigidbody->GetRotation();
    out.m_Velocity = rigidbody->GetVelocity();
    out.m_AngularVelocity = rigidbody->GetAngularVelocity();
}

Vector3f PhysicsModule::GetRigidbodyVelocity(const Quarn::Component* body)
{
    const Rigidbody* rigidbody = PhysicsModuleCpp::BodyOf(body);
    return rigidbody != nullptr ? rigidbody->GetVelocity() : Vector3f(0.0f, 0.0f, 0.0f);
}

// False also covers null and components that are not rigidbodies, so it does not by itself mean
// that a dynamic body is there.
bool PhysicsModule::IsRigidbodyKinematic(const Quarn::Component* body)
{
    const Rigidbody* rigidbody = PhysicsModuleCpp::BodyOf(body);
    return rigidbody != nullptr && rigidbody->GetIsKinematic();
}

// A collider of another type is left as it is, without an error.
void PhysicsModule::SetCapsuleColliderHeight(Collider* capsule, float height)
{
    if (CapsuleCollider* collider = dynamic_cast<CapsuleCollider*>(capsule))
        collider->SetHeight(height);
}

Object* PhysicsModule::GetColliderMaterial(Collider* collider)
{
    // The inner cast gets a material pointer out of what the collider returns, the outer one turns
    // it into the base type of this interface.
    return collider != nullptr ? static_cast<Object*>(static_cast<PhysicMaterial*>(collider->GetMaterial())) : nullptr;
}

// Null means either that the collider is not a mesh collider or that it has no mesh; the caller
// cannot tell which.
Mesh* PhysicsModule::GetMeshColliderMesh(Collider* meshCollider)
{
    const MeshCollider* collider = dynamic_cast<const MeshCollider*>(meshCollider);
    return collider != nullptr ? static_cast<Mesh*>(collider->GetSharedMesh()) : nullptr;
}

bool PhysicsModule::CookCollisionMesh(Mesh& mesh, bool convex, int32_t cookingOptions, dynamic_array<uint8_t>& out)
{
    return CookMeshToBytes(mesh, convex, out, cookingOptions);
}

void PhysicsModule::NoOperation()
{
}

void PhysicsModule::ReleaseKitObject(physx::PxBase* object)
{
    ReleaseKitMesh(object);
}

physx::PxBase* PhysicsModule::CreateHeightField(const physx::PxHeightFieldDesc& desc)
{
    return CreateKitHeightField(desc);
}

physx::PxBase* PhysicsModule::CreateCollisionMeshFromCookedData(bool convex, const void* bytes, size_t size)
{
    return CreateKitMeshFromCookedData(convex, bytes, size);
}

// The block must come from the kMemPhysics label, because it is freed under that label. Null is
// accepted and does nothing.
void PhysicsModule::FreeCookedData(void* block)
{
    if (block != nullptr)
        QUARN_FREE(kMemPhysics, block);
}

// The setting is not tested here: the call goes to the manager whenever there is one.
void PhysicsModule::SyncTransformsIfAuto()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->AutoSyncTransforms();
}

bool PhysicsModule::GetAutoSyncTransforms()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->GetAutoSyncTransforms();
}

void PhysicsModule::SetAutoSyncTransforms(bool value)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->SetAutoSyncTransforms(value);
}

// Returns the new scene's handle for use with the other scene calls, or -1 when there is no
// manager to make one.
int32_t PhysicsModule::CreatePhysicsScene()
{
    PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->CreatePhysicsScene() : -1;
}

void PhysicsModule::ReleasePhysicsScene(int32_t sceneHandle)
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->DestroyPhysicsScene(sceneHandle);
}

bool PhysicsModule::IsDefaultPhysicsScene(int32_t sceneHandle)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr && manager->IsDefaultPhysicsScene(sceneHandle);
}

int32_t PhysicsModule::GetDefaultPhysicsScene()
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    return manager != nullptr ? manager->GetDefaultPhysicsSceneHandle() : -1;
}

// An object for which the manager finds no physics scene counts as part of the default one.
// Without a manager the handle is -1.
int32_t PhysicsModule::GetPhysicsSceneHandle(GameObject& gameObject)
{
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager == nullptr)
        return -1;
    const PhysicsScene* scene = manager->GetPhysicsSceneFromGameObject(gameObject);
    return scene != nullptr ? scene->GetHandle() : manager->GetDefaultPhysicsSceneHandle();
}

void StartPhysicsModule()
{
    using namespace PhysicsModuleCpp;
    if (s_Loaded)
        return;
    s_Module = QUARN_NEW(PhysicsModule, kMemPhysics);
    // Published once it is fully built, so whoever fetches the module gets a finished object.
    SetPhysicsModule(s_Module);
    s_Loaded = true;
}

void StopPhysicsModule()
{
    using namespace PhysicsModuleCpp;
    if (!s_Loaded)
        return;
    // The reverse of the start: the published pointer goes first, then the object, so nobody can
    // fetch a module that is already deleted. With the flag cleared, the module can be started
    // again.
    SetPhysicsModule(nullptr);
    QUARN_DELETE(s_Module, kMemPhysics);
    s_Module = nullptr;
    s_Loaded = false;
}

bool IsPhysicsModuleLoaded()
{
    return PhysicsModuleCpp::s_Loaded;
}

// Creates no module yet: it enters the physics statics and hands the registry two functions to
// call at start-up and clean-up. The registry finds the module by the name given here.
void RegisterModule_Physics()
{
    RegisterPhysicsStatics();
    ModuleDescription module;
    module.name = "Physics";
    module.initialize = &StartPhysicsModule;
    module.cleanup = &StopPhysicsModule;
    RegisterModule(module);
}

/*
 * Keeps the 2D physics worlds and the game's transforms in agreement and runs the fixed step
 * between them. Simulate pushes transform edits into the Box2D bodies, steps the world, writes the
 * resulting poses back parents first, drops the change marks those writes left, and then lets the
 * joint and contact handlers run. Between steps, Update blends the poses of interpolated bodies
 * into their transforms from the per-body pose records the step filled. Transform changes arrive
 * through dispatch systems whose handles are -1 while unregistered, and pose jobs are waited for
 * before a world goes.
 */
#include "Modules/Physics2D/PhysicsManager2D.h"

#include "Modules/Physics2D/ParticleCollisions2D.h"
#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsQuery2D.h"
#include "Modules/Physics2D/PhysicsScene2D.h"
#include "Modules/Physics2D/Public/Physics2DRanges.h"
#include "Modules/Physics2D/Public/Collider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Physics2DSolverTunables.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/EulerConversion.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchyChangeDispatch.h"

#include <box2d/b2_body.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include <algorithm>
#include <cmath>

namespace PhysicsManager2DCpp
{
// The manager's source as its log entries name it.
constexpr const char* kSourceFile = "./Modules/Physics2D/PhysicsManager2D";
// The shortest last step Interpolate still blends across. After a step of 0 there is no span to
// blend over, so the transforms keep the poses that were written back.
constexpr float kFloatEpsilon = 1.1920929e-7f;
// An interpolated body whose transform moved less than this (after interpolation wrote it) was not
// edited: the difference is the blend's own rounding.
constexpr float kInterpolationMoveTolerance = 0.0001f;

// The mask bit of a change system, so handle 3 gives 8. An unregistered system (-1) gives 0 and
// adds nothing to a combined mask; shifting by a negative count would be undefined.
uint64_t Bit(int32_t system)
{
    return system >= 0 ? uint64_t{1} << system : 0;
}

// The slot is looked up in the hierarchy's own table and may be null, which the callers check
// before they touch the game object.
Transform* TransformAt(const TransformAccess& access)
{
    return access.hierarchy->slotTransform[access.index];
}

bool IsFinite(float x, float y, float angle)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(angle);
}

bool IsFinite(const Vector3f& position, const Quaternionf& rotation)
{
    return AllFinite(position) && AllFinite(rotation);
}

// The rotation with its turn about z replaced by angle, its tilt about x and y kept.
Quaternionf WithAngleAboutZ(const Quaternionf& rotation, float angle)
{
    // A quaternion holds half the turn: an angle of pi/2 gives z and w of about 0.707. Without
    // tilt the turn about z is the whole rotation, which spares the trip through Euler angles and
    // its rounding.
    const float half = angle * 0.5f;
    if (rotation.x == 0.0f && rotation.y == 0.0f)
        return Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half));
    // A tilted rotation is taken apart, gets its z angle replaced and is put together again. Both
    // conversions must use the same Euler order, or x and y would come back changed.
    Vector3f euler = QuaternionToEuler(rotation, kDefaultEulerOrder);
    euler.z = angle;
    return EulerToQuaternion(euler, kDefaultEulerOrder);
}

// May be null; each caller then falls back to a default of its own or does nothing.
const Physics2DSettings* Settings()
{
    return GetPhysics2DSettingsIfExists();
}

void FixedUpdateStep()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager == nullptr)
        return;
    // Outside play no time passes, but edited transforms still have to reach their bodies so that
    // queries meet them where they are shown.
    if (WasPlayingAtFrameStart())
        manager->FixedUpdate();
    else
        manager->SyncTransforms();
}

void UpdateStep()
{
    PhysicsManager2D* manager = GetPhysicsManager2D();
    if (manager != nullptr && WasPlayingAtFrameStart())
        manager->Update();
}

// The callback list holds plain functions, so each looks the manager up when it is called and does
// nothing once it is gone.
void ResetEmptyWorldsCallback()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->ResetEmptyWorlds();
}

void ReleaseScriptObjectsCallback()
{
    if (PhysicsManager2D* manager = GetPhysicsManager2D())
        manager->ReleaseScriptObjects();
}

// Runs for transforms whose parent chain changed: the body looks for its parent body again and
// then takes its new place in the scene's depth lists. WriteBack relies on those lists to write
// parents before children.
void RigidbodyHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Transform* transform = TransformAt(transforms[i]);
        GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr)
            continue;
        Rigidbody2D* body =
            static_cast<Rigidbody2D*>(gameObject->QueryComponentByExactType(Rigidbody2D::GetTypeStatic()));
        if (body == nullptr)
            continue;
        body->UpdateParentRigidbody(nullptr);
        body->ReinsertInSceneOrder();
        // The blend only writes transforms of primed records, so poses kept from under the old
        // parent are not put onto the transform.
        body->GetPoseRecord().primed = false;
    }
}

// The colliders of a transform, enabled ones only (and registered ones when asked), by instance ID so
// that every run rebuilds them in one order.
void AppendColliders(Transform& transform, bool registeredOnly, dynamic_array<Collider2D*>& colliders)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        // The cast lets through components of classes derived from Collider2D and gives null for
        // others, so one game object can add several colliders.
        Collider2D* collider = DynamicObjectCast<Collider2D>(gameObject->GetComponentPtrAtIndex(i));
        if (collider != nullptr && collider->GetEnabled() && (!registeredOnly || collider->IsAddedToManager()))
            colliders.push_back(collider);
    }
}

// Sorts after the colliders of all changed transforms are gathered, since the order has to hold
// across transforms and not only within one.
void SortByInstanceID(dynamic_array<Collider2D*>& colliders)
{
    std::sort(colliders.begin(), colliders.end(),
              [](const Collider2D* a, const Collider2D* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

// Colliders follow the rigid body they now attach to after a parent change.
void ColliderHierarchyChanged(const TransformAccess* transforms, size_t count)
{
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
        if (Transform* transform = TransformAt(transforms[i]))
            AppendColliders(*transform, true, colliders);
    SortByInstanceID(colliders);
    for (Collider2D* collider : colliders)
        collider->ReattachToRigidbody();
}

// How far a collider's pose in its body's space may drift before its shapes are built again.
constexpr float kShapeTransformTolerance = 0.00001f;
// Compared with the squared length of the scale difference, so it stands for a distance of
// 0.00001. A change of 0.001 on one axis gives 0.000001 and rebuilds the shapes.
constexpr float kBodyScaleTolerance = 1e-10f;
} // namespace PhysicsManager2DCpp

// The module pointer is null while no manager exists, and the cast keeps it null, so callers have
// to check.
PhysicsManager2D* GetPhysicsManager2D()
{
    return static_cast<PhysicsManager2D*>(GetPhysicsManager2DModule());
}

PhysicsManager2D::PhysicsManager2D(MemLabelId label)
    : m_Label(label), m_ColliderCounts(label), m_Scenes(label), m_ChangedTransforms(label), m_ChangedMasks(label),
      m_ChangedBodies(label), m_ChangedColliders(label)
{
}

PhysicsManager2D::~PhysicsManager2D()
{
    // A manager stopped before the settings' class cleaned it up still lets go of everything, so no
    // world or transform system outlives it.
    Cleanup();
    // Cleanup destroys the default scene alone; scenes made by other calls of CreatePhysicsScene
    // are still in the map here and are deleted with the manager.
    for (auto& [handle, scene] : m_Scenes)
        QUARN_DELETE(scene, m_Label);
    m_Scenes.clear();
}

// --- start and stop ---

void PhysicsManager2D::Initialize()
{
    using namespace PhysicsManager2DCpp;
    // A second call would register the systems again and lose the handles of the first ones, which
    // Cleanup needs to unregister them.
    if (IsInitialized())
        return;
    PlayerLoopStepTable& table = GetPlayerLoopStepTable();
    table.callbacks[kFixedUpdatePhysics2DFixedUpdate] = &FixedUpdateStep;
    table.callbacks[kPreUpdatePhysics2DUpdate] = &UpdateStep;

    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (!callbacks.worldObjectsDestroyed.IsRegistered(&ResetEmptyWorldsCallback))
        callbacks.worldObjectsDestroyed.Register(&ResetEmptyWorldsCallback);
    if (!callbacks.beforeDomainUnload.IsRegistered(&ReleaseScriptObjectsCallback))
        callbacks.beforeDomainUnload.Register(&ReleaseScriptObjectsCallback);

    // A rigid body gets separate systems for position, rotation, scale and animation because
    // SyncTransform reacts differently to each and tells them apart by their mask bits. A collider
    // needs only one for all three, as any such change leads to the same comparison of its shape
    // pose.
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        m_RigidbodyTransformChangeSystemHandle_T =
            dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_T", TransformChangeKind::kPositionChanged);
        m_RigidbodyTransformChangeSystemHandle_R =
            dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_R", TransformChangeKind::kRotationChanged);
        m_RigidbodyTransformChangeSystemHandle_S =
            dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_S", TransformChangeKind::kScaleChanged);
        m_RigidbodyTransformChangeSystemHandle_Anim =
            dispatch->RegisterSystem("m_RigidbodyTransformChangeSystemHandle_Anim", TransformChangeKind::kAnimatedChange);
        m_ColliderTransformChangeSystemHandle_TRS = dispatch->RegisterSystem(
            "m_ColliderTransformChangeSystemHandle_TRS", TransformChangeKind::kPositionChanged |
                                                             TransformChangeKind::kRotationChanged |
                                                             TransformChangeKind::kScaleChanged);
        // A parent's turn, scale or move marks its descendants' positions; a reparenting marks them all.
        m_ColliderDepthChangeSystemHandle =
            dispatch->RegisterSystem("m_ColliderDepthChangeSystemHandle", TransformChangeKind::kPositionChanged);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        // Parent changes go straight to the two functions given here, unlike position, rotation
        // and scale changes, which are collected when SyncTransforms asks for them.
        m_RigidbodyTransformChangeParentHierarchy =
            hierarchy->RegisterSystem("m_RigidbodyTransformChangeParentHierarchy",
                                      TransformHierarchyChangeKind::kHierarchyParentChanged, &RigidbodyHierarchyChanged);
        m_ColliderTransformChangeParentHierarchy =
            hierarchy->RegisterSystem("m_ColliderTransformChangeParentHierarchy",
                                      TransformHierarchyChangeKind::kHierarchyParentChanged, &ColliderHierarchyChanged);
    }
    // Objects whose game scene has no 2D scene of its own simulate in this one, and the fixed
    // update and the interpolation run on it.
    m_DefaultSceneHandle = CreatePhysicsScene();
}

// Undoes Initialize and does nothing when it did not run or was already undone, so the settings'
// class and the destructor can both call it.
void PhysicsManager2D::Cleanup()
{
    using namespace PhysicsManager2DCpp;
    if (!IsInitialized())
        return;
    ReleaseScriptObjects();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        dispatch->UnregisterSystem(m_RigidbodyTransformChangeSystemHandle_T);
        dispatch->UnregisterSystem(m_RigidbodyTransformChangeSystemHandle_R);
        dispatch->UnregisterSystem(m_RigidbodyTransformChangeSystemHandle_S);
        dispatch->UnregisterSystem(m_RigidbodyTransformChangeSystemHandle_Anim);
        dispatch->UnregisterSystem(m_ColliderTransformChangeSystemHandle_TRS);
        dispatch->UnregisterSystem(m_ColliderDepthChangeSystemHandle);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
    {
        hierarchy->UnregisterSystem(m_RigidbodyTransformChangeParentHierarchy);
        hierarchy->UnregisterSystem(m_ColliderTransformChangeParentHierarchy);
    }
    // With the handles at -1, Bit gives 0 and the interest setters skip these systems, so
    // colliders and bodies that outlive the cleanup can still unregister.
    m_RigidbodyTransformChangeSystemHandle_T = -1;
    m_RigidbodyTransformChangeSystemHandle_R = -1;
    m_RigidbodyTransformChangeSystemHandle_S = -1;
    m_RigidbodyTransformChangeSystemHandle_Anim = -1;
    m_ColliderTransformChangeSystemHandle_TRS = -1;
    m_ColliderDepthChangeSystemHandle = -1;
    // Depth changes are no longer reported from here on, so depths kept under the old epoch must
    // not be used again.
    ++m_ColliderDepthEpoch;
    m_RigidbodyTransformChangeParentHierarchy = -1;
    m_ColliderTransformChangeParentHierarchy = -1;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.worldObjectsDestroyed.Unregister(&ResetEmptyWorldsCallback);
    callbacks.beforeDomainUnload.Unregister(&ReleaseScriptObjectsCallback);
    DestroyPhysicsScene(m_DefaultSceneHandle);
    m_DefaultSceneHandle = -1;
}

// Lets go of the reusable script objects before the script domain that owns them unloads; Cleanup
// does the same when the manager stops.
void PhysicsManager2D::ReleaseScriptObjects()
{
    m_ReusableCollision.Release();
    m_ReusableContactArray.Release();
}

// --- scenes ---

int32_t PhysicsManager2D::CreatePhysicsScene()
{
    // Handles only count up and are not given out twice, so the handle of a destroyed scene finds
    // nothing instead of a newer scene. Simulate relies on this to notice a scene destroyed by a
    // handler.
    const int32_t handle = m_NextSceneHandle++;
    PhysicsScene2D* scene = QUARN_NEW_ARGS(PhysicsScene2D, m_Label, m_Label, handle);
    // The world exists before the scene enters the map, so a lookup by handle does not meet a
    // half-made scene.
    scene->CreateWorld();
    m_Scenes[handle] = scene;
    return handle;
}

void PhysicsManager2D::DestroyPhysicsScene(int32_t handle)
{
    // An unknown handle or one already destroyed is ignored.
    auto found = m_Scenes.find(handle);
    if (found == m_Scenes.end())
        return;
    PhysicsScene2D* scene = found->second;
    // The scene leaves the map before its world goes, so anything that asks for it by handle
    // during the teardown gets null.
    m_Scenes.erase(found);
    // Pose jobs may still be working on records of this scene's bodies. One set of jobs serves all
    // scenes, so this waits whichever scene scheduled them.
    m_PoseJobs.Wait();
    scene->DestroyWorld();
    QUARN_DELETE(scene, m_Label);
}

bool PhysicsManager2D::TestRayIntersection(int32_t sceneHandle, const Vector3f& origin, const Vector3f& direction,
                                           float distance, int32_t layerMask)
{
    return PhysicsQuery2D::TestRayIntersection(sceneHandle, origin, direction, distance, layerMask);
}

int32_t PhysicsManager2D::GetRayIntersectionCollider(int32_t sceneHandle, const Vector3f& origin,
                                                     const Vector3f& direction, float distance, int32_t layerMask)
{
    // Room for one hit is enough, as only the first result is returned; the result is that
    // collider's instance ID, or 0 when the ray meets nothing.
    RaycastHit2D hit{};
    return PhysicsQuery2D::GetRayIntersectionArray(sceneHandle, origin, direction, distance, layerMask, &hit, 1) != 0
               ? hit.collider
               : 0;
}

PhysicsScene2D* PhysicsManager2D::GetPhysicsSceneFromHandle(int32_t handle) const
{
    auto found = m_Scenes.find(handle);
    return found != m_Scenes.end() ? found->second : nullptr;
}

int32_t PhysicsManager2D::GetPhysicsSceneHandle(GameObject& gameObject)
{
    Transform* transform = gameObject.QueryTransform();
    const QuarnScene* scene = transform != nullptr ? transform->GetScene() : nullptr;
    // A scene without a 2D scene of its own (-1) simulates in the default one, as objects in no scene do.
    if (scene == nullptr || scene->GetPhysicsScene2D() == -1)
        return m_DefaultSceneHandle;
    // This handle is returned as it stands; if its scene is already destroyed, GetPhysicsScene
    // gives null.
    return scene->GetPhysicsScene2D();
}

PhysicsScene2D* PhysicsManager2D::GetPhysicsScene(GameObject& gameObject)
{
    return GetPhysicsSceneFromHandle(GetPhysicsSceneHandle(gameObject));
}

// Gives scenes whose world holds nothing a new world after the world's objects were destroyed. The
// scene object and its handle stay, so references by handle remain valid.
void PhysicsManager2D::ResetEmptyWorlds()
{
    m_PoseJobs.Wait();
    for (auto& [handle, scene] : m_Scenes)
    {
        if (!scene->IsWorldEmpty())
            continue;
        scene->DestroyWorld();
        scene->CreateWorld();
    }
}

void PhysicsManager2D::SetGravity(const Vector2f& gravity)
{
    const b2Vec2 value(gravity.x, gravity.y);
    // Zero gravity gives a resting body no reason to move, so sleeping bodies are left asleep.
    const bool wakes = gravity.x != 0.0f || gravity.y != 0.0f;
    for (auto& [handle, scene] : m_Scenes)
    {
        b2World* world = scene->GetWorld();
        if (world == nullptr)
            continue;
        world->SetGravity(value);
        if (!wakes)
            continue;
        // Box2D does not integrate sleeping bodies: a box at rest would hang in place when gravity
        // turns from (0, -9.81) to (0, 9.81). Bodies that gravity does not act on, being
        // non-dynamic or of gravity scale 0, are not woken.
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            if (body->GetType() == b2_dynamicBody && body->GetGravityScale() != 0.0f)
                body->SetAwake(true);
    }
}

void PhysicsManager2D::ApplySolverTunables(const Physics2DSolverTunables& tunables)
{
    // Unpublished tunables (0) leave Box2D's own threshold, as new fixtures do.
    if (!(tunables.velocityThreshold > 0.0f))
        return;
    for (auto& [handle, scene] : m_Scenes)
    {
        b2World* world = scene->GetWorld();
        if (world == nullptr)
            continue;
        // Fixtures come before contacts: an existing contact holds a threshold mixed from its two
        // fixtures, and the reset below mixes it again from the values set here. In the other
        // order current contacts would keep the old one.
        for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
            for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
                fixture->SetRestitutionThreshold(tunables.velocityThreshold);
        for (b2Contact* contact = world->GetContactList(); contact != nullptr; contact = contact->GetNext())
            contact->ResetRestitutionThreshold();
    }
}

void PhysicsManager2D::InvalidateWorldContacts(int32_t handle)
{
    const Physics2DSettings* settings = PhysicsManager2DCpp::Settings();
    // Only acts outside play, and only while automatic simulation is on; otherwise the contacts
    // stay as they are.
    if (IsPlaying() || settings == nullptr || !settings->GetAutoSimulation())
        return;
    PhysicsScene2D* scene = GetPhysicsSceneFromHandle(handle);
    b2World* world = scene != nullptr ? scene->GetWorld() : nullptr;
    // Box2D does not allow a body to be enabled or disabled while its world is locked inside a
    // step.
    if (world == nullptr || world->IsLocked())
        return;
    // Box2D 2.4.1 has no call that drops one contact; a body disabled and enabled again loses its
    // contacts, and the broad phase finds them again at the next step.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext())
    {
        // Bodies that are disabled have no contacts to lose, and the second call below would
        // switch them on.
        if (!body->IsEnabled())
            continue;
        body->SetEnabled(false);
        body->SetEnabled(true);
    }
}

// --- transform systems ---

uint64_t PhysicsManager2D::GetRigidbodySystems() const
{
    using PhysicsManager2DCpp::Bit;
    // With handles 0 to 3 the mask is 15; with none registered it is 0, which callers take as
    // nothing to collect.
    return Bit(m_RigidbodyTransformChangeSystemHandle_T) | Bit(m_RigidbodyTransformChangeSystemHandle_R) |
           Bit(m_RigidbodyTransformChangeSystemHandle_S) | Bit(m_RigidbodyTransformChangeSystemHandle_Anim);
}

// Turns the four change systems and the parent-change system on or off for the body's transform. A
// body without a game object, or a transform not yet in a hierarchy, has no slot to mark and is
// skipped.
void PhysicsManager2D::SetRigidbodyInterest(Rigidbody2D& body, bool interested)
{
    if (body.GetGameObjectPtr() == nullptr)
        return;
    Transform* transform = body.GetGameObject().QueryTransform();
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    if (TransformChangeDispatch* dispatch = GetTransformChangeDispatch())
    {
        for (int32_t system : {m_RigidbodyTransformChangeSystemHandle_T, m_RigidbodyTransformChangeSystemHandle_R,
                               m_RigidbodyTransformChangeSystemHandle_S, m_RigidbodyTransformChangeSystemHandle_Anim})
            if (system >= 0)
                dispatch->SetSystemInterested(*access.hierarchy, access.index, system, interested);
    }
    if (TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch())
        if (m_RigidbodyTransformChangeParentHierarchy >= 0)
            hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_RigidbodyTransformChangeParentHierarchy,
                                           interested);
}

void PhysicsManager2D::RegisterRigidbodyTransform(Rigidbody2D& body)
{
    SetRigidbodyInterest(body, true);
}

void PhysicsManager2D::UnregisterRigidbodyTransform(Rigidbody2D& body)
{
    SetRigidbodyInterest(body, false);
}

// Works per game object, not per collider, because the marks sit on the transform that its
// colliders share; the two functions below count the colliders and call this for the first and the
// last.
void PhysicsManager2D::SetColliderInterest(GameObject& gameObject, bool interested)
{
    Transform* transform = gameObject.QueryTransform();
    if (transform == nullptr || !transform->HasHierarchy())
        return;
    const TransformAccess access = transform->GetTransformAccess();
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch != nullptr && m_ColliderTransformChangeSystemHandle_TRS >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeSystemHandle_TRS,
                                      interested);
    if (dispatch != nullptr && m_ColliderDepthChangeSystemHandle >= 0)
        dispatch->SetSystemInterested(*access.hierarchy, access.index, m_ColliderDepthChangeSystemHandle, interested);
    // A transform no longer followed may move unseen: no depth kept before stays.
    ++m_ColliderDepthEpoch;
    TransformHierarchyChangeDispatch* hierarchy = GetTransformHierarchyChangeDispatch();
    if (hierarchy != nullptr && m_ColliderTransformChangeParentHierarchy >= 0)
        hierarchy->SetSystemInterested(*access.hierarchy, access.index, m_ColliderTransformChangeParentHierarchy,
                                       interested);
}

void PhysicsManager2D::RegisterColliderTransform(Quarn::Component& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    // Only the step from 0 to 1 sets the marks: with three colliders on one object the second and
    // third just raise the count.
    if (++m_ColliderCounts[gameObject->GetInstanceID()] == 1)
        SetColliderInterest(*gameObject, true);
}

void PhysicsManager2D::UnregisterColliderTransform(Quarn::Component& collider)
{
    GameObject* gameObject = collider.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    auto found = m_ColliderCounts.find(gameObject->GetInstanceID());
    // The count drops only when an entry is found. From 2 it falls to 1 and the marks stay for the
    // other collider; from 1 it falls to 0 and both the entry and the marks go.
    if (found == m_ColliderCounts.end() || --found->second > 0)
        return;
    m_ColliderCounts.erase(found);
    SetColliderInterest(*gameObject, false);
}

int32_t PhysicsManager2D::GetColliderCount(const GameObject& gameObject) const
{
    auto found = m_ColliderCounts.find(gameObject.GetInstanceID());
    return found != m_ColliderCounts.end() ? found->second : 0;
}

// A number that callers keep beside a cached collider depth: while it is unchanged, no followed
// transform has moved and the cached depth still holds.
uint64_t PhysicsManager2D::GetColliderDepthEpoch()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    const uint64_t system = PhysicsManager2DCpp::Bit(m_ColliderDepthChangeSystemHandle);
    if (dispatch != nullptr && system != 0 && dispatch->HasPendingChanges(system))
    {
        // The marks are cleared as they are counted, so many moves between two calls raise the
        // epoch once, and calls without new moves leave it alone.
        dispatch->AnyChangedAndClear(system);
        ++m_ColliderDepthEpoch;
    }
    return m_ColliderDepthEpoch;
}

// Drops the marks that the manager's own writes to transforms left behind. Without this the next
// SyncTransforms would take them for edits, wake and teleport the bodies and end their
// interpolation.
void PhysicsManager2D::ClearTransformChanges()
{
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    // The depth system is left out on purpose of its use: poses written by the physics do change
    // positions, and GetColliderDepthEpoch still has to see them.
    const uint64_t systems = GetRigidbodySystems() | PhysicsManager2DCpp::Bit(m_ColliderTransformChangeSystemHandle_TRS);
    if (systems != 0)
        dispatch->AnyChangedAndClear(systems);
}

// Pushes pending edits into the world only when the setting asks for it; with no settings object
// it does nothing.
void PhysicsManager2D::AutoSyncTransforms()
{
    const Physics2DSettings* settings = PhysicsManager2DCpp::Settings();
    if (settings != nullptr && settings->GetAutoSyncTransforms())
        SyncTransforms();
}

void PhysicsManager2D::SetAutoSyncTransforms(bool value)
{
    if (Physics2DSettings* settings = GetPhysics2DSettingsIfExists())
        settings->SetAutoSyncTransforms(value);
}

bool PhysicsManager2D::GetAutoSyncTransforms()
{
    const Physics2DSettings* settings = PhysicsManager2DCpp::Settings();
    return settings != nullptr && settings->GetAutoSyncTransforms();
}

// Moves bodies to their edited transforms and then rebuilds colliders that moved relative to their
// body. Changes are cleared as they are read, so a second call without new edits finds nothing to
// do.
void PhysicsManager2D::SyncTransforms()
{
    using namespace PhysicsManager2DCpp;
    TransformChangeDispatch* dispatch = GetTransformChangeDispatch();
    if (dispatch == nullptr)
        return;
    const uint64_t systems = GetRigidbodySystems();
    if (systems != 0)
    {
        m_ChangedTransforms.clear();
        m_ChangedMasks.clear();
        // Fills two lists of equal length, where the mask at an index tells which of the four
        // systems saw that transform change.
        dispatch->GetAndClearChangedTransformsAndMasks(systems, m_ChangedTransforms, m_ChangedMasks);
        m_CollectedTransformCount += m_ChangedTransforms.size();
        // The collection jobs hand the transforms over in no fixed order; bodies are moved in the
        // order of their instance IDs, so that the broad phase sees the same moves on every run.
        m_ChangedBodies.clear();
        for (size_t i = 0; i < m_ChangedTransforms.size(); ++i)
        {
            Transform* transform = TransformAt(m_ChangedTransforms[i]);
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            Rigidbody2D* rigidbody = gameObject != nullptr ? gameObject->QueryComponent<Rigidbody2D>() : nullptr;
            // A rigid body without a Box2D body has nothing to move; its change is used up here
            // all the same.
            if (rigidbody != nullptr && rigidbody->GetBody() != nullptr)
                m_ChangedBodies.push_back(ChangedBody{rigidbody, transform, m_ChangedMasks[i]});
        }
        std::sort(m_ChangedBodies.begin(), m_ChangedBodies.end(), [](const ChangedBody& a, const ChangedBody& b) {
            return a.rigidbody->GetInstanceID() < b.rigidbody->GetInstanceID();
        });
        for (const ChangedBody& changed : m_ChangedBodies)
            SyncTransform(*changed.rigidbody, *changed.transform, changed.mask);
    }
    // Colliders come second because their shape pose is measured against the body. Measured before
    // the body had moved, a collider that only went along with it would seem displaced and be
    // rebuilt.
    SyncColliderTransforms(*dispatch);
}

void PhysicsManager2D::SyncColliderTransforms(TransformChangeDispatch& dispatch)
{
    using namespace PhysicsManager2DCpp;
    if (m_ColliderTransformChangeSystemHandle_TRS < 0)
        return;
    m_ChangedTransforms.clear();
    dispatch.GetAndClearChangedTransforms(m_ColliderTransformChangeSystemHandle_TRS, m_ChangedTransforms);
    if (m_ChangedTransforms.empty())
        return;
    m_ChangedColliders.clear();
    // Takes enabled colliders whether registered or not; the null body check below drops those
    // that have no body to sit on.
    for (const TransformAccess& access : m_ChangedTransforms)
        if (Transform* transform = TransformAt(access))
            AppendColliders(*transform, false, m_ChangedColliders);
    SortByInstanceID(m_ChangedColliders);
    for (Collider2D* collider : m_ChangedColliders)
    {
        Matrix4x4f shapeTransform;
        // Computes the collider's pose in its body's space as it is now, to be compared with the
        // pose its shapes were built from.
        const b2Body* body = collider->ComputeShapeTransform(nullptr, shapeTransform);
        if (body == nullptr)
            continue;
        const Vector3f scale = Collider2D::BodyScaleOf(*body);
        const Vector3f cached = collider->GetBodyScale();
        const Vector3f difference(scale.x - cached.x, scale.y - cached.y, scale.z - cached.z);
        const float scaleChange =
            difference.x * difference.x + difference.y * difference.y + difference.z * difference.z;
        // Moving an object together with its body leaves both values as they were, and the shapes
        // stay. Moving a child collider by 0.1 under its body changes the relative pose and
        // rebuilds them, as does a changed scale, which is baked into the shapes.
        if (scaleChange > kBodyScaleTolerance ||
            !CompareApproximately(shapeTransform, collider->GetShapeTransform(), kShapeTransformTolerance))
            collider->RecreateShapes(nullptr);
    }
}

// Applies one transform's edits to its body. The mask says which parts changed, and parts that did
// not change keep the body's own values.
void PhysicsManager2D::SyncTransform(Rigidbody2D& rigidbody, Transform& transform, uint64_t mask)
{
    using namespace PhysicsManager2DCpp;
    b2Body* body = rigidbody.GetBody();
    const bool moved = (mask & Bit(m_RigidbodyTransformChangeSystemHandle_T)) != 0;
    const bool turned = (mask & Bit(m_RigidbodyTransformChangeSystemHandle_R)) != 0;
    const bool scaled = (mask & Bit(m_RigidbodyTransformChangeSystemHandle_S)) != 0;
    // A static body does not count as animated, so a change made by animation is handled there
    // like a direct edit, joints included.
    const bool animated = (mask & Bit(m_RigidbodyTransformChangeSystemHandle_Anim)) != 0 &&
                          body->GetType() != b2_staticBody;
    RigidbodyPoseRecord2D& poses = rigidbody.GetPoseRecord();
    bool bodyMoved = false;
    if (moved || turned)
    {
        Vector3f position;
        Quaternionf rotation;
        transform.GetPositionAndRotation(position, rotation);
        // A NaN handed to Box2D would spread from this body to those it touches, so the edit is
        // refused as a whole before the pose record is changed.
        QUARN_LOG_RETURN_VOID_IF(
            !IsFinite(position, rotation), kModeError,
            "Rigidbody2D: the transform's position or rotation is not finite; the body stays where it is.", kSourceFile,
            __LINE__, rigidbody.GetInstanceID());
        bool positionChanged = moved;
        // Interpolation leaves the transform off the body's true position, so a tiny difference
        // from the last written pose must not pull the body back. With a written x of 2.0, a read
        // x of 2.00005 is taken as rounding and 2.001 as an edit.
        if (moved && poses.primed && rigidbody.GetInterpolation() == RigidbodyInterpolation2D::Interpolate)
            positionChanged = std::fabs(position.x - poses.output.position.x) > kInterpolationMoveTolerance ||
                              std::fabs(position.y - poses.output.position.y) > kInterpolationMoveTolerance;
        poses.output = PhysicsPose2D{position, rotation};
        if (turned || positionChanged)
        {
            b2World* world = body->GetWorld();
            QUARN_LOG_RETURN_VOID_IF(
                world->IsLocked(), kModeError,
                "Rigidbody2D: transforms cannot be synchronised while the 2D physics world is stepping "
                "(from a physics callback); the body stays where it is.",
                kSourceFile, __LINE__, rigidbody.GetInstanceID());
            // Starts from the body's pose, not the transform's: when only the rotation was edited,
            // the body keeps its simulated position, and when only the position was edited, its
            // angle, full turns included.
            b2Vec2 target = body->GetPosition();
            float angle = body->GetAngle();
            if (moved)
                target.Set(position.x, position.y);
            if (turned)
                angle = Rigidbody2D::AngleOfRotation(rotation);
            body->SetTransform(target, angle);
            // Moving a body does not wake it in Box2D, and a sleeping body would stay where it was
            // put, even in mid-air.
            body->SetAwake(true);
            rigidbody.UpdateFreezeJoint();
            bodyMoved = true;
        }
    }
    // An animated body has taken its new pose, but keeps its interpolation history, its current
    // moves and its joints, since animation changes the transform again and again and is not a
    // teleport.
    if (animated)
        return;
    if (bodyMoved)
    {
        // No interpolation across a teleport.
        poses.primed = false;
        poses.previous = poses.output;
        poses.current = poses.output;
    }
    // A position edit ends only the linear move and a rotation edit only the angular one; a pure
    // change of scale ends neither.
    if (moved)
        rigidbody.EndLinearMove();
    if (turned)
        rigidbody.EndAngularMove();
    // Joints are built from the poses and scale of their bodies, so a change of scale alone is
    // also enough to rebuild them.
    if (moved || turned || scaled)
        rigidbody.RecreateJoints();
}

// --- the step ---

void PhysicsManager2D::FixedUpdate()
{
    const Physics2DSettings* settings = PhysicsManager2DCpp::Settings();
    // With automatic simulation off nothing happens here, not even a sync; Simulate syncs by
    // itself when it is called directly.
    if (settings == nullptr || !settings->GetAutoSimulation())
        return;
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the step is 0, which Simulate accepts: the world is processed but no
    // time passes.
    Simulate(GetDefaultScene(), time != nullptr ? time->GetFixedDeltaTime() : 0.0f);
}

// Runs one step and everything around it in a fixed order. Returns false only when the step is
// refused for its time or because the scene is already stepping; a missing or empty scene counts
// as done.
bool PhysicsManager2D::Simulate(PhysicsScene2D* scene, float timeStep)
{
    using namespace PhysicsManager2DCpp;
    // Comes before the checks, so edits reach their bodies even when the scene turns out to be
    // empty or the time is refused.
    SyncTransforms();
    if (scene == nullptr || scene->IsWorldEmpty())
        return true;
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too; infinity is caught by the second test. A step of exactly 0 passes.
    QUARN_LOG_RETURN_IF(!(timeStep >= 0.0f) || !std::isfinite(timeStep), false, kModeWarning,
                        timeStep < 0.0f
                            ? "2D Physics Simulate(...) was called with a negative time.  This is not supported "
                              "therefore the simulation was not run."
                            : "2D Physics Simulate(...) was called with a time that is not a number or "
                              "infinite.  This is not supported therefore the simulation was not run.",
                        kSourceFile, __LINE__);
    QUARN_LOG_RETURN_IF(scene->IsInSimulation(), false, kModeWarning,
                        "2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can "
                        "cause many side effects therefore the simulation was not run.",
                        kSourceFile, __LINE__);
    // Stays set until the handlers below are through, so a handler that calls Simulate on this
    // scene is refused by the check above.
    scene->SetInSimulation(true);
    const TimeManager* time = GetTimeManagerIfExists();
    // Interpolate measures the time passed since this moment and blends over this step's length.
    scene->SetLastSimulation(time != nullptr ? time->GetFixedTime() : 0.0, timeStep);

    const Physics2DSettings* settings = Settings();
    const int32_t posesPerJob = settings != nullptr ? settings->GetJobOptions().m_InterpolationPosesPerJob : 100;
    dynamic_array<RigidbodyPoseRecord2D*>& poses = scene->GetPoseList();
    // The records' earlier poses are prepared on job workers while the world steps. The wait after
    // the step is needed because WriteBack changes the same records.
    m_PoseJobs.SchedulePreviousPoses(poses.data(), poses.size(), posesPerJob);
    const int32_t velocityIterations = settings != nullptr ? settings->GetVelocityIterations() : 8;
    const int32_t positionIterations = settings != nullptr ? settings->GetPositionIterations() : 3;
    scene->Step(timeStep, velocityIterations, positionIterations);
    m_PoseJobs.Wait();

    WriteBack(*scene);
    // Done before any handler runs: the marks so far come from the write-back, while edits made by
    // the handlers below must keep theirs for the next sync.
    ClearTransformChanges();
    // Copied now because the scene may be deleted by a handler, after which it cannot be asked for
    // its handle.
    const int32_t handle = scene->GetHandle();
    scene->UpdateStepMembers(timeStep);
    scene->CheckJointBreaks(timeStep);
    // The handlers above may have destroyed the scene itself (handles are never reused).
    if (GetPhysicsSceneFromHandle(handle) == scene)
    {
        // Contacts are reported after the poses are written, so handlers see transforms as of the
        // end of the step. Outside play the records still move on, but no callbacks are sent.
        if (PhysicsContacts2D* contacts = scene->GetContacts())
            contacts->ProcessContacts(nullptr, IsPlaying());
        scene->SetInSimulation(false);
    }
    return true;
}

void PhysicsManager2D::WriteBack(PhysicsScene2D& scene)
{
    // The list of interpolated bodies is rebuilt only when marked dirty; in other steps the
    // records keep their place in it.
    const bool rebuild = scene.IsPoseListDirty();
    dynamic_array<RigidbodyPoseRecord2D*>& poses = scene.GetPoseList();
    if (rebuild)
    {
        // Clears the old indices first, so a body that does not get back into the list is left
        // with -1 and not with a place that now belongs to another.
        for (RigidbodyPoseRecord2D* record : poses)
            if (record != nullptr)
                record->poseIndex = -1;
        poses.clear();
        // Only saves the list from growing step by step. The test keeps a body count of 0 from
        // giving -1, which would become a huge size.
        poses.reserve(scene.GetWorld()->GetBodyCount() > 0 ? scene.GetWorld()->GetBodyCount() - 1 : 0);
    }
    // Goes from parents to children: writing a parent's transform carries its children along, so a
    // child's world pose has to be written afterwards to stand.
    for (int32_t depth = 0; depth < PhysicsScene2D::kDepthListCount; ++depth)
    {
        List<Rigidbody2D>& list = scene.GetDepthList(depth);
        for (ListNode<Rigidbody2D>* node = list.Front(); node != nullptr; node = list.Next(*node))
            WriteBackBody(*node->GetData(), depth, rebuild, scene);
    }
    scene.SetPoseListDirty(false);
}

// Brings one body and its transform together after the step, in the direction its type calls for,
// and puts the body into the interpolation list when that is being rebuilt.
void PhysicsManager2D::WriteBackBody(Rigidbody2D& rigidbody, int32_t depth, bool rebuildPoses, PhysicsScene2D& scene)
{
    using namespace PhysicsManager2DCpp;
    b2Body* body = rigidbody.GetBody();
    RigidbodyPoseRecord2D& poses = rigidbody.GetPoseRecord();
    Transform* transform = rigidbody.GetGameObject().QueryTransform();
    if (rigidbody.GetSimulated() && body != nullptr && transform != nullptr)
    {
        const Rigidbody2D* parent = rigidbody.GetParentRigidbody();
        const bool isStatic = rigidbody.GetBodyType() == RigidbodyType2D::Static;
        // A sleeping body moves only with a parent body; a static child may have been carried by its parent.
        const bool written = parent != nullptr || body->IsAwake() || (isStatic && depth != 0);
        // A sleeping dynamic body without a parent is not written, which leaves its transform
        // unmarked and saves work in scenes at rest. Once it has a parent body it is written
        // whether it sleeps or not.
        if (written)
        {
            // A parent that has no Box2D body cannot be asked whether it sleeps and counts as
            // awake.
            const bool parentAwake = parent != nullptr && (parent->GetBody() == nullptr || parent->GetBody()->IsAwake());
            // Here the direction is reversed: the kinematic child was carried by its parent's
            // transform, which was written just before, so the body follows the transform. A
            // kinematic body without a parent, or under a sleeping one, goes the usual way below.
            if (rigidbody.GetBodyType() == RigidbodyType2D::Kinematic && parentAwake)
            {
                Vector3f position;
                Quaternionf rotation;
                transform->GetPositionAndRotation(position, rotation);
                if (IsFinite(position, rotation))
                {
                    body->SetTransform(b2Vec2(position.x, position.y), Rigidbody2D::AngleOfRotation(rotation));
                    // A static world body cannot wake; it rests, with no velocity, force or torque.
                    body->SetAwake(body->GetType() != b2_staticBody);
                    poses.output = PhysicsPose2D{position, rotation};
                    poses.current = poses.output;
                }
            }
            else
            {
                // Must come before the pose is read for the transform, so that a simulation that
                // ran off to infinity or NaN does not spread into the scene.
                if (!IsFinite(body->GetPosition().x, body->GetPosition().y, body->GetAngle()))
                    rigidbody.ResetInvalidPose();
                Vector3f position;
                Quaternionf rotation;
                transform->GetPositionAndRotation(position, rotation);
                // A 2D body knows nothing of depth, so z comes from the transform; the tilt about
                // x and y is kept in the same way on the next line.
                const Vector3f written3(body->GetPosition().x, body->GetPosition().y, position.z);
                const Quaternionf turned = WithAngleAboutZ(rotation, body->GetAngle());
                transform->SetPositionAndRotation(written3, turned);
                // The output pose is what SyncTransform later compares the transform with to tell
                // an edit from rounding, and the current pose is the newer end of the blend.
                poses.output = PhysicsPose2D{written3, turned};
                poses.current = poses.output;
            }
        }
    }
    // Runs for bodies that sleep or are not simulated as well: a move asked for before the step
    // lasts for that step alone.
    rigidbody.EndLinearMove();
    rigidbody.EndAngularMove();
    // Static bodies and bodies without interpolation stay out of the list, so the jobs and the
    // blend do not visit them.
    if (rebuildPoses && rigidbody.GetBodyType() != RigidbodyType2D::Static &&
        rigidbody.GetInterpolation() != RigidbodyInterpolation2D::None)
    {
        dynamic_array<RigidbodyPoseRecord2D*>& list = scene.GetPoseList();
        // The size before the push is the place the record takes: the first one gets 0. The list
        // holds a pointer to the body's own record, not a copy.
        poses.poseIndex = static_cast<int32_t>(list.size());
        list.push_back(&poses);
    }
}

// --- interpolation ---

void PhysicsManager2D::Update()
{
    if (PhysicsScene2D* scene = GetDefaultScene())
        Interpolate(*scene);
}

// Sets the transforms of interpolated bodies to a pose for the current frame, between or beyond
// the fixed steps. The bodies themselves are not moved.
void PhysicsManager2D::Interpolate(PhysicsScene2D& scene)
{
    using namespace PhysicsManager2DCpp;
    dynamic_array<RigidbodyPoseRecord2D*>& poses = scene.GetPoseList();
    // Leaves when there is nothing to blend or no span to blend over; the negated comparison also
    // turns away a step that is not a number.
    if (scene.IsWorldEmpty() || !(scene.GetLastSimulationStep() >= kFloatEpsilon) || poses.empty())
        return;
    // Edits made since the last step have to reach the bodies first. A teleport clears the
    // record's primed mark, and without that the blend would overwrite the edit with the old path.
    SyncTransforms();
    const TimeManager* time = GetTimeManagerIfExists();
    // Without a time manager the elapsed time becomes 0, which stands for the moment of the last
    // step.
    const double now = time != nullptr ? time->GetCurTime() : scene.GetLastSimulationTime();
    const double elapsed = now - scene.GetLastSimulationTime();
    const float fraction = InterpolationFraction(elapsed, scene.GetLastSimulationStep());
    for (RigidbodyPoseRecord2D* record : poses)
    {
        if (record == nullptr)
            continue;
        // Body state is copied into the records here on the calling thread, so the blend can work
        // from the records alone.
        const b2Body* body = record->body->GetBody();
        record->awake = body != nullptr && body->IsAwake();
        record->velocity = record->body->GetVelocity();
        record->angularVelocity = record->body->GetAngularVelocityRadians();
    }
    const Physics2DSettings* settings = Settings();
    const int32_t posesPerJob = settings != nullptr ? settings->GetJobOptions().m_InterpolationPosesPerJob : 100;
    // The outputs are read right below without another wait, so the blend has to be finished when
    // this returns.
    m_PoseJobs.RunBlend(poses.data(), poses.size(), posesPerJob, static_cast<float>(elapsed), fraction);
    for (RigidbodyPoseRecord2D* record : poses)
    {
        // Null entries are empty places in the list. A sleeping body keeps the exact pose the last
        // write-back gave it, and an unprimed one keeps the pose it was just moved to.
        if (record == nullptr || !record->primed || record->interpolation == RigidbodyInterpolation2D::None ||
            !record->awake || !record->simulated)
            continue;
        // WriteBackBody fills the list parents first, so in that order a child's pose is written
        // after its parent's and is not carried off by it.
        if (Transform* transform = record->body->GetGameObject().QueryTransform())
            transform->SetPositionAndRotation(record->output.position, record->output.rotation);
    }
    // Blended poses are for display only; left marked, they would be pushed into the bodies by the
    // next sync.
    ClearTransformChanges();
}

// --- queries on bodies ---

void PhysicsManager2D::ApplyForcesAtPositions(const Physics2DForceAtPosition* forces, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        // An entry whose object is null or not a Rigidbody2D gives null and is skipped, and the
        // remaining entries are still applied.
        const Rigidbody2D* rigidbody = DynamicObjectCast<Rigidbody2D>(forces[i].rigidbody);
        b2Body* body = rigidbody != nullptr ? rigidbody->GetBody() : nullptr;
        // Box2D applies forces to dynamic bodies only.
        if (body == nullptr || body->GetType() != b2_dynamicBody)
            continue;
        const Vector2f force = forces[i].force;
        const Vector2f position = forces[i].position;
        // A single NaN or infinite value would stay in the body's force sum and ruin its velocity
        // at the next step.
        if (!std::isfinite(force.x) || !std::isfinite(force.y) || !std::isfinite(position.x) ||
            !std::isfinite(position.y))
            continue;
        // Forces add up until the next step, so several entries for one body all count. The last
        // argument wakes a sleeping body, which would otherwise ignore the force.
        body->ApplyForce(b2Vec2(force.x, force.y), b2Vec2(position.x, position.y), true);
    }
}

void PhysicsManager2D::FindParticleCollisions(int32_t sceneHandle, const float laneTimeSteps[4],
                                              const ParticleSegmentBlock* blocks, size_t blockCount,
                                              int32_t particleCount, const ParticleCollisionSettings& settings,
                                              dynamic_array<ParticleCollisionRecord>& collisions,
                                              dynamic_array<ParticleForceRecord>& forces)
{
    const PhysicsScene2D* scene = GetPhysicsSceneFromHandle(sceneHandle);
    // With an unknown handle or an empty world both result lists are left as the caller passed
    // them, not cleared.
    if (scene != nullptr && !scene->IsWorldEmpty())
        ParticleCollisions2D::FindCollisions(*scene, laneTimeSteps, blocks, blockCount, particleCount, settings,
                                             collisions, forces);
}

void PhysicsManager2D::TestParticlesInColliders(ParticleTestBlock* blocks, size_t blockCount,
                                                Quarn::Component* const* colliders, size_t colliderCount)
{
    ParticleCollisions2D::TestInColliders(blocks, blockCount, colliders, colliderCount);
}

Vector2f PhysicsManager2D::GetRigidbodyVelocity(const Quarn::Component& rigidbody)
{
    // A component of another type has no velocity to give and yields zero, so callers need not
    // check the type first.
    const Rigidbody2D* body = DynamicObjectCast<Rigidbody2D>(&rigidbody);
    return body != nullptr ? body->GetVelocity() : Vector2f();
}

bool PhysicsManager2D::RefusesRigidbody(const Quarn::Component& rigidbody)
{
    const Rigidbody2D* body = DynamicObjectCast<Rigidbody2D>(&rigidbody);
    // True when the component cannot take part in the simulation: it is of another type, is not
    // simulated or has no Box2D body at the moment.
    return body == nullptr || !body->GetSimulated() || body->GetBody() == nullptr;
}

bool PhysicsManager2D::IsRigidbodyKinematic(const Quarn::Component& rigidbody)
{
    const Rigidbody2D* body = DynamicObjectCast<Rigidbody2D>(&rigidbody);
    // Asks for the type set on the component and not that of the Box2D body, so the answer also
    // holds while no body exists.
    return body != nullptr && body->GetBodyType() == RigidbodyType2D::Kinematic;
}

#pragma once
// FarseerWorld: the scene component that owns the game's one physics world. Rigid-body components
// register with it; it creates their bodies when a world exists, drops and rebuilds the world on request,
// steps it with the step its caller passes (the SimulationStepper) and then writes the poses of the bodies
// that moved back to their transforms (every body's when something else moved a written transform since).
// The world lives across steps; only CreateWorld replaces it. Main thread only.
#include "Game/PhysicsComponents/FarseerRaycastHit.h"
#include "Libraries/StandardScripts/Singletons/SingletonMonoBehaviour.h"
#include "StandIns/GamePhysics2D/World.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace Brenvik
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class FarseerCollider;
class FarseerJoint;
using FarseerIgnoredPairs =
    System::Collections::Generic::Dictionary<GamePhysics::Fixture, System::Collections::Generic::HashSet<GamePhysics::Fixture>>;
class FarseerRigidbody;

class FarseerWorld final : public Ostrevan::SingletonMonoBehaviour<FarseerWorld>
{
    SCRIPT_CLASS(FarseerWorld, Ostrevan::SingletonMonoBehaviour<FarseerWorld>)

public:
    void Ctor();

    // Raised at the start of every CreateWorld, while the old world still exists.
    // Raised at the end of DestroyWorld.

    // Counts the worlds made; a body destroyed in the current world is not made again until the next.
    static int32_t get_WorldVersion() { return worldVersion; }
    static void set_WorldVersion(int32_t value) { worldVersion = value; }

    // Tears the old world down and builds a new one with the engine's 2D gravity, then makes the bodies
    // of every registered component (ordered by position first when sortRegistrations is true).
    void CreateWorld(bool sortRegistrations);
    // Lets joints added since the last step into the world; nothing without a world.
    void ProcessChanges();
    void AddBody(Ref<FarseerRigidbody> body);
    void RemoveBody(Ref<FarseerRigidbody> body);
    // Lists the collider once and makes its fixture at once when a world exists.
    void AddCollider(Ref<FarseerCollider> collider);
    // Destroys the collider's fixture and drops it from the list.
    void RemoveCollider(Ref<FarseerCollider> collider);
    // Lists the joint component once and, when a world exists, adds its joint to the world (made at the
    // next ProcessChanges or step).
    void AddJoint(Ref<FarseerJoint> joint);
    // Takes the component's joint out of the world and clears the component.
    void RemoveJoint(Ref<FarseerJoint> joint);
    // Keeps the two colliders' fixtures from ever coming into contact (ignore true) or lets them again;
    // nothing when either has no fixture. Every CreateWorld and DestroyWorld forgets all pairs
    // (FarseerIgnoredPairs.cpp).
    void IgnoreCollision(Ref<FarseerCollider> a, Ref<FarseerCollider> b, bool ignore);
    // The world's contact filter while pairs are ignored: clears collide for an ignored pair.
    void OnContactFilter(Ref<GamePhysics::Fixture> a, Ref<GamePhysics::Fixture> b, bool& collide);
    // Teardown, then WorldDestroyed.
    void DestroyWorld();
    // Advances the world by dt, ends the trigger overlaps the step did not confirm and writes each body's
    // pose back to its transform; nothing without a world.
    void Step(float dt);
    // Puts a listed collider in the trigger-exit pass of the next steps (FarseerCollider::NeedsTriggerPass);
    // it leaves after a pass that leaves it nothing to do, or with its listing.
    SCRIPT_HIDDEN void JoinTriggerPass(FarseerCollider& collider);
    // Joins every listed collider of the rigid body, whose body's sleeping flag no longer matches it.
    SCRIPT_HIDDEN void JoinTriggerPassOf(const FarseerRigidbody& body);
    // The colliders the next step's trigger-exit pass visits, in list order.
    SCRIPT_HIDDEN std::vector<FarseerCollider*> GetTriggerPass();

    // Queries (FarseerWorldQueries.cpp). A filter answers whether it accepts the fixture at the point
    // with the normal; it is asked only about fixtures the mask accepted.
    using FarseerRaycastFilter = System::Func<bool(Ref<GamePhysics::Fixture>, Vector2, Vector2)>;
    // The closest accepted fixture within length along the direction; a zero-length, zero-direction or
    // non-finite ray hits nothing. Without a world: NullReferenceException.
    bool RayCast(Vector2 origin, Vector2 direction, float length, int32_t layerMask, Ref<FarseerRaycastFilter> filter,
                 ScriptRuntime::Out<FarseerRaycastHit> hit);
    // Every collider whose fixture the segment crosses, in the library's order, once per child crossed.
    Ref<System::Collections::Generic::List<FarseerCollider>> RayCastAll(Vector2 from, Vector2 to);
    // The same colliders into the given list, emptied first: for callers that cast many rays (no list
    // and no delegate made per cast).
    SCRIPT_HIDDEN void RayCastAll(Vector2 from, Vector2 to,
                                  System::Collections::Generic::List<FarseerCollider>& results);
    void OverlapCircle(Ref<System::Collections::Generic::List<FarseerCollider>> results, Vector2 center, float radius);
    void OverlapCircle(Ref<System::Collections::Generic::List<FarseerCollider>> results, int32_t mask, Vector2 center,
                       float radius);
    // Whether a registered collider of the mask holds the point on or inside its outline (a circle's whole
    // disc; a polygon's or an edge's skin radius not counted) and the filter, if any, accepts it.
    bool OverlapPoint(Vector2 point, int32_t mask, Ref<FarseerRaycastFilter> filter);
    bool CollidersOverlap(Ref<FarseerCollider> a, Ref<FarseerCollider> b);
    Ref<System::Collections::Generic::List<GamePhysics::Body>> get_BodyList();

    Ref<GamePhysics::World> get_World() { return World; }
    Ref<System::Collections::Generic::List<FarseerRigidbody>> get_Bodies() { return bodies; }

    // Orders components by their transforms' world position, x first then y (a NaN below every number).
    static int32_t CompareBodies(Ref<FarseerRigidbody> a, Ref<FarseerRigidbody> b);

    SCRIPT_EVENT(WorldCreating, System::Action<>)
    SCRIPT_EVENT(WorldDestroyed, System::Action<>)
    Ref<GamePhysics::World> World;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> bodies;
    Ref<System::Collections::Generic::List<FarseerCollider>> colliders;
    Ref<System::Collections::Generic::List<FarseerJoint>> joints;
    // Each fixture's ignored partners, entered both ways round.
    Ref<FarseerIgnoredPairs> ignoredPairs;
    // Whether OnContactFilter is subscribed to the current world: only once a pair is ignored, so that
    // worlds without any ask no filter at each new contact.
    bool filterSubscribed = false;
    static inline int32_t worldVersion = 0;
    FarseerRaycaster raycaster{};
    // Bodies whose poses the last step wrote back (each moved body; every body when a pass over all ran).
    SCRIPT_HIDDEN int32_t get_BodiesWrittenBack() const { return m_BodiesWrittenBack; }
    // A rigid body wrote its own pose to its transform, which has no children, outside the write-back:
    // the changes that write counted (from before to after) need no pass over every body.
    SCRIPT_HIDDEN void KeepOwnWrite(uint32_t before, uint32_t after)
    {
        if (before == m_WatchedChangesAfterSync)
            m_WatchedChangesAfterSync = after;
    }

private:
    float OnRayHit(Ref<GamePhysics::Fixture> fixture, Ref<FarseerRaycastFilter> filter, Vector2 point, Vector2 normal,
                   float fraction);
    // Appends each registered collider of the mask (-1 for all) whose fixture overlaps the shape.
    void CollectOverlaps(Ref<System::Collections::Generic::List<FarseerCollider>> results, int32_t mask,
                         Ref<GamePhysics::Shape> shape);
    void Teardown();
    void SortBodies();
    // ProcessTriggerExits of the colliders in the pass, in list order (the order of their TriggerExit
    // events), then drops those left with nothing to do.
    SCRIPT_HIDDEN void ProcessTriggerPass();
    SCRIPT_HIDDEN void LeaveTriggerPass(FarseerCollider& collider);
    // Writes back the bodies the world moved, or every body after something else moved a transform.
    void SyncTransforms();
    SCRIPT_HIDDEN void SyncComponent(FarseerRigidbody& component);
    SCRIPT_HIDDEN void WriteBack(FarseerRigidbody& owner, GamePhysics::Body& body);

    SCRIPT_HIDDEN int32_t m_BodiesWrittenBack = 0;
    // The world the last write-back was for, and the engine's count of changes to written transforms
    // after it (Transform.GetWriteBackWatchedChanges).
    SCRIPT_HIDDEN int32_t m_SyncedWorldVersion = -1;
    SCRIPT_HIDDEN uint32_t m_WatchedChangesAfterSync = 0;
    // The colliders whose trigger-exit pass has work (each marked by m_InTriggerPass), in no order; the
    // pass sorts them by list slot. A pass over every collider at every step would visit hundreds with
    // nothing to do.
    SCRIPT_HIDDEN std::vector<Ref<FarseerCollider>> m_TriggerPass;
    SCRIPT_HIDDEN std::vector<Ref<FarseerCollider>> m_TriggerPassOrder; // the pass's own copy
    void CreateBodyOf(const Ref<FarseerRigidbody>& body);
    void CreateJointOf(const Ref<FarseerJoint>& joint);
};
} // namespace Brenvik

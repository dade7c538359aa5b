#pragma once
// GamePhysics.World: one Box2D world. It keeps its bodies in creation order and numbers bodies and
// fixtures itself (ids from 0, in request order), so nothing the world does depends on addresses or on
// the order of an unordered container. Box2D keeps its asserts, which end the process, so the world
// never lets a call reach Box2D that it would refuse (how: at the class). Dropping the world
// (Dispose, or the last reference) clears every wrapper of it itself, without contact-end callbacks;
// a cleared wrapper raises NullReferenceException. Main thread only.
#include "ScriptAPI/Core/Vector2.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class b2Body;
class b2RayCastCallback;
class b2World;

namespace GamePhysics
{
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class Body;
class Fixture;
class Joint;
class RayReceiver;
class WorldListener;

// How long the last step took, in seconds, by part (Box2D's own measurements; the parts add up to at most
// the whole). The layer has no controllers: their time is 0. All zero before the first step.
struct StepProfile
{
    SCRIPT_STRUCT(StepProfile)
    float updateTime;            // the whole step, queued changes included
    float continuousPhysicsTime; // the time-of-impact solve
    float controllersUpdateTime;
    float addRemoveTime;     // joints added since the last step and the changes queued during it
    float newContactsTime;   // finding new contacts in the broad phase
    float contactsUpdateTime; // the narrow phase with the contact callbacks
    float solveUpdateTime;   // the island solver
};

// A change asked for while Box2D is locked, while one of its callbacks or a query runs (create or
// destroy a body, fixture or joint; set a body's type, transform, enabled flag or mass; a fixture's
// sensor flag, filter or shape) is queued and applied, in request order, right after the step,
// query or operation whose callback asked for it. Joints added with AddJoint wait for
// ProcessChanges or the next Step.
class World final : public System::Object
{
    SCRIPT_CLASS(World, System::Object)

public:
    // Box2D's body types, passed through unchanged.
    static constexpr int32_t StaticBody = 0;
    static constexpr int32_t KinematicBody = 1;
    static constexpr int32_t DynamicBody = 2;

    void Ctor(Vector2 gravity);
    ~World() override;

    // A new body at the position and angle (radians); created in Box2D at once, or after the step when
    // asked for inside one. A non-finite position or angle, or a type outside 0..2, is refused with one
    // error and gives null.
    Ref<Body> CreateBody(Vector2 position, float angle, int32_t bodyType);
    // Queues the joint for the next ProcessChanges or Step; a joint already added is not added again.
    void AddJoint(Ref<Joint> joint);
    // Takes the joint out of the world (at once, or after the step when asked for inside one).
    void RemoveJoint(Ref<Joint> joint);
    // Creates the joints added since the last step, in the order they were added.
    void ProcessChanges();
    // One Box2D step of dt seconds (the layer's fixed iteration counts), then the queued changes. A
    // non-finite dt, or a step asked for inside a callback, is refused with one error.
    void Step(float dt);
    // Drops the Box2D world now (after the step when asked for inside one); every wrapper reads as gone.
    void Dispose();

    bool get_IsDisposed() const { return m_Native == nullptr; }
    // True while Box2D is stepping or one of its callbacks runs: changes asked for now are queued.
    bool get_IsLocked() const;
    Vector2 get_Gravity();
    void set_Gravity(Vector2 value);
    // The bodies in creation order (the world's own list, not a copy).
    Ref<System::Collections::Generic::List<Body>> get_BodyList();
    // The joints in the world, in the order they entered it.
    Ref<System::Collections::Generic::List<Joint>> get_JointList();

    // Reports the fixtures the segment crosses, in Box2D's order: the callback gets the fixture, the
    // point, the normal and the fraction along the segment and answers -1 (skip it), 0 (stop), a fraction
    // (clip the segment there) or 1 (go on). A segment of no length crosses nothing; a non-finite point is
    // refused with one error. Changes the callback asks for wait for the end of the cast; an exception
    // it raises ends the cast and reaches the caller.
    void RayCast(Ref<System::Func<float(Ref<Fixture>, Vector2, Vector2, float)>> callback, Vector2 from, Vector2 to);
    // The same cast for native callers that cast many rays: the receiver is called, no delegate is made.
    SCRIPT_HIDDEN void RayCast(RayReceiver& receiver, Vector2 from, Vector2 to);
    // Reports the fixtures whose boxes overlap the box, until the callback answers false; as RayCast.
    void QueryAABB(Ref<System::Func<bool(Ref<Fixture>)>> callback, Vector2 lower, Vector2 upper);

    // Asked before two fixtures whose categories meet are brought into contact: each handler gets the
    // two fixtures and one shared flag (true at the start); false after the last handler keeps them apart.
    Ref<System::Action<Ref<Fixture>, Ref<Fixture>, bool&>> ContactFilter;
    // Raised when two fixtures start touching and both fixtures' OnCollision accepted the contact; a
    // handler may disable the contact, which vetoes it as the fixtures' flags do (Fixture.h).
    Ref<System::Action<Ref<Contact>>> BeginContact;
    // Raised after the fixtures' OnSeparation.
    Ref<System::Action<Ref<Contact>>> EndContact;
    // Raised for every touching contact before the solver, after the fixtures' BeforeSolve callbacks.
    Ref<System::Action<Ref<Contact>>> PreSolve;
    // Raised after the solver, after the fixtures' AfterCollision.
    Ref<System::Action<Ref<Contact>, ContactImpulse>> PostSolve;
    // Simulation steps taken.
    int32_t get_StepCount() const { return m_StepCount; }
    StepProfile get_LastStepProfile() const { return m_LastStepProfile; }

    SCRIPT_HIDDEN b2World* GetNative() const { return m_Native; }
    // The bodies whose position or angle changed since the step before (in Box2D's step, or by a call
    // between steps), in the world's body order: all a write-back of poses has to copy. Only bodies that
    // may move are looked at: those awake after the step before, those Box2D woke in this one and those
    // changed since (NoteMayMove); a body asleep and unchanged costs a step nothing. Valid until the next
    // step; a body destroyed meanwhile reads as null in it.
    SCRIPT_HIDDEN const std::vector<Body*>& MovedBodies() const { return m_MovedBodies; }
    // How many bodies the last step looked at for a change of pose.
    SCRIPT_HIDDEN int32_t BodiesVisitedLastStep() const { return m_VisitedLastStep; }
    // Box2D may move the body at the next step (it was woken, or changed outside a step): it is looked at
    // after that step, and after every step while it stays awake. Every change through the layer and every
    // contact start and end notes its bodies. The Box2D body's wrapper, unless it is static (Box2D never
    // moves one).
    SCRIPT_HIDDEN void NoteMayMove(Body& body);
    SCRIPT_HIDDEN void NoteMayMove(b2Body* native);
    // Counts a Box2D body of the layer that is not static (or no longer counts it): while every one
    // counted is listed as may-move, a step wakes none the list lacks, and the walk for them is skipped.
    SCRIPT_HIDDEN void CountMovable(Body& body, bool movable);
    // Runs the change now, or queues it while the world is locked (see the class comment).
    SCRIPT_HIDDEN void RunOrQueue(std::function<void()> change);
    SCRIPT_HIDDEN int32_t TakeFixtureId() { return m_NextFixtureId++; }
    // Box2D's destruction listener and contact callbacks (WorldListener.h) keep the wrappers in step.
    SCRIPT_HIDDEN void ForgetBody(Body& body);
    SCRIPT_HIDDEN void ForgetJoint(Joint& joint);
    // Whether a broken joint joined the two bodies without letting them collide: they stay apart as
    // they were while it held, until either body goes.
    SCRIPT_HIDDEN bool KeptApartByBrokenJoint(const b2Body* a, const b2Body* b) const;
    // Counts a callback into script code, or a Box2D call that may make some (a destroy raises contact
    // ends): changes asked for meanwhile are queued and applied when the last one ends outside a step.
    SCRIPT_HIDDEN void EnterCallback()
    {
        ++m_CallbackDepth;
        ++HandlerEpoch();
    }
    SCRIPT_HIDDEN void LeaveCallback();
    // Changes whenever script code may have run (a step starts, a callback is entered or left), in any
    // world: an answer read from handler fields holds while it stays the same. Main thread.
    SCRIPT_HIDDEN static uint64_t& HandlerEpoch()
    {
        static uint64_t epoch = 1;
        return epoch;
    }

private:
    // Raises NullReferenceException once the Box2D world is dropped.
    void RequireAlive() const;
    void ApplyQueuedChanges();
    void RecordProfile(float seconds, float addRemoveSeconds);
    // After a step: the bodies that may move, with those Box2D woke through their contacts and joints,
    // checked for a new pose (MovedBodies); those asleep again leave the list.
    SCRIPT_HIDDEN void CollectMovedBodies();
    SCRIPT_HIDDEN void ForgetMayMove(Body& body);
    // Takes the entry out of the bodies that may move, the last taking its place.
    SCRIPT_HIDDEN void TakeOutMayMove(size_t index);
    // Breaks, in list order, the joints whose reaction force exceeds their break force (Joint.h).
    void BreakJoints(float invDt);
    void CreateNativeJoint(const Ref<Joint>& joint);
    void DropNative();
    // The segment checked (a non-finite point refused with one error, one of no length crossing
    // nothing), then Box2D's cast with the world's changes held until it ends.
    SCRIPT_HIDDEN void CastRay(b2RayCastCallback& report, Vector2 from, Vector2 to);

    Ref<System::Collections::Generic::List<Body>> m_Bodies;
    Ref<System::Collections::Generic::List<Joint>> m_Joints;
    Ref<System::Collections::Generic::List<Joint>> m_JointsToAdd;
    int32_t m_NextBodyId = 0;
    int32_t m_NextFixtureId = 0;
    int32_t m_CallbackDepth = 0;
    int32_t m_StepCount = 0;
    StepProfile m_LastStepProfile{};
    bool m_Stepping = false;
    bool m_ApplyingQueue = false;
    SCRIPT_HIDDEN std::vector<std::function<void()>> m_Queued;
    SCRIPT_HIDDEN std::vector<std::pair<const b2Body*, const b2Body*>> m_BrokenPairs;
    // Not counted: a body leaves both when it goes (ForgetBody) or the world is dropped.
    SCRIPT_HIDDEN std::vector<Body*> m_MayMove;
    // Whether m_MayMove is in the body list's order (m_ListedAt), as a step leaves it.
    SCRIPT_HIDDEN bool m_MayMoveInOrder = true;
    SCRIPT_HIDDEN std::vector<Body*> m_MovedBodies;
    SCRIPT_HIDDEN int32_t m_VisitedLastStep = 0;
    SCRIPT_HIDDEN size_t m_MovableCount = 0;
    // Owned; deleted by DropNative (plain pointers: the types are complete only in World.cpp).
    SCRIPT_HIDDEN b2World* m_Native = nullptr;
    SCRIPT_HIDDEN WorldListener* m_Listener = nullptr;
};
} // namespace GamePhysics

#pragma once
// FarseerCollider: puts one fixture on the body of the FarseerRigidbody found on its object or above it.
// Concrete colliders only build the shape (UpdateShape); this base registers with FarseerWorld, makes and
// destroys the fixture, takes friction and bounciness from a 2D physics material, derives its categories
// and mask from the object's layer and the engine's 2D layer matrix, answers the fixture's contact
// callbacks, turns contacts with exactly one trigger into trigger overlaps, and raises five events that
// its rigid body relays. Main thread only, inside the simulation step for the contact work.
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/Physics2D/PhysicsMaterial2D.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"
#include "StandIns/GamePhysics2D/Shapes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine
{
struct Bounds;
}

namespace Brenvik
{
using GamePhysics::Contact;
using GamePhysics::ContactImpulse;
using GamePhysics::Fixture;
using QuarnEngine::Vector2;
using ScriptRuntime::Ref;
class FarseerRigidbody;
class FarseerWorld;

using CollisionEnterHandler = System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, bool&>;
using CollisionResolvedHandler = System::Action<Ref<Fixture>, Ref<Fixture>, Ref<Contact>, ContactImpulse>;
using SeparationHandler = System::Action<Ref<Fixture>, Ref<Fixture>>;

class FarseerCollider : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(FarseerCollider, QuarnEngine::MonoBehaviour)

public:
    void Ctor();

    // The category set of one engine layer, and a category set read as an engine layer mask.
    // The collider a fixture belongs to (its user data), or none.
    SCRIPT_HIDDEN static Ref<FarseerCollider> OfFixture(const Ref<GamePhysics::Fixture>& fixture)
    {
        return fixture ? ScriptRuntime::As<FarseerCollider>(fixture->get_UserData().Get()) : Ref<FarseerCollider>();
    }
    static int32_t LayerToCategory(int32_t layer) { return static_cast<int32_t>(1u << (layer & 31)); }
    static int32_t CategoryToLayerMask(int32_t categories) { return categories; }

    void Register();
    void OnEnable() { Register(); }
    void OnDisable();
    // FarseerWorld calls these, after the bodies exist and when the world goes or the collider leaves.
    void CreateFixture();
    void DestroyFixture();
    // Builds the shape again from the current transform, in place.
    void RefreshShape();
    // After each simulation step: rebuilds the shape when trackScale is set and the scale changed.
    void OnSimulationStep();
    // Ends the overlaps that the last step did not confirm, empties the list of those ended by the step
    // before, and gives the body back its own sleeping setting once no overlap lasts (FarseerWorld calls
    // it after every step while NeedsTriggerPass holds).
    void ProcessTriggerExits();
    // Whether ProcessTriggerExits has anything to do: an overlap held, exits to forget, or a body whose
    // sleeping flag differs from its rigid body's setting.
    SCRIPT_HIDDEN bool NeedsTriggerPass();

    Ref<FarseerRigidbody> get_rigidbody() { return rigidBody; }
    Ref<Fixture> get_fixture() { return m_Fixture; }
    void set_fixture(Ref<Fixture> value) { m_Fixture = value; }
    bool get_hasFixture() { return static_cast<bool>(m_Fixture); }
    // Applies the object's layer to the fixture's collision filter again (after the layer changed).
    void ApplyLayerFilter();
    int32_t get_collisionCategories();
    void set_collisionCategories(int32_t value);
    int32_t get_collideWithMask() const { return m_CollideWith; }
    // Centre and size of the fixture's box (first child) at z 0; empty without a fixture.
    QuarnEngine::Bounds GetBounds();
    bool TestPoint(Vector2 worldPoint);
    // Point and normal of the hit on the segment, or false with both zero.
    bool RayCast(ScriptRuntime::Out<Vector2> point, ScriptRuntime::Out<Vector2> normal, Vector2 start, Vector2 end);

    // The shape for the body frame of the rigid body (existing: rewritten and returned).
    virtual Ref<GamePhysics::Shape> UpdateShape(Ref<FarseerRigidbody> body, Ref<GamePhysics::Shape> existing) = 0;

    bool drawDebug = false;
    Ref<QuarnEngine::PhysicsMaterial2D> material;
    bool isTrigger = false;
    bool trackScale = false;
    bool useCollisionFilter = false;
    float density = 1.0f;
    SCRIPT_EVENT(CollisionEnter, CollisionEnterHandler)
    SCRIPT_EVENT(CollisionResolved, CollisionResolvedHandler)
    SCRIPT_EVENT(CollisionExit, SeparationHandler)
    SCRIPT_EVENT(TriggerEnter, CollisionEnterHandler)
    SCRIPT_EVENT(TriggerExit, SeparationHandler)
    // Pending trigger entries of the current contact update: the other fixture and the contact.
    Ref<System::Collections::Generic::List<Fixture>> pendingOthers;
    Ref<System::Collections::Generic::List<Contact>> pendingContacts;
    // Entered overlaps: the other fixture, with the step count that last confirmed it in activeStamps.
    Ref<System::Collections::Generic::List<Fixture>> activeOthers;
    Ref<System::Collections::Generic::List<Fixture>> exitedFixtures;
    Ref<FarseerRigidbody> rigidBody;
    Ref<Fixture> m_Fixture;
    QuarnEngine::Vector3 m_CachedScale{};
    // Index in the world owner's collider list, -1 when unlisted (GamePhysics2D/ListSlots.h).
    SCRIPT_HIDDEN int32_t m_ListedAt = -1;
    // Whether the world owner's trigger-exit pass holds it (FarseerWorld::JoinTriggerPass).
    SCRIPT_HIDDEN bool m_InTriggerPass = false;
    int32_t m_CollideWith = 0;

    static inline Ref<FarseerWorld> s_WorldOwner;
    // The simulation stepper (SimulationClock).
    static inline Ref<QuarnEngine::MonoBehaviour> s_Simulation;

protected:
    // The point of the object's local space in the body frame of the rigid body (world point without one).
    Vector2 BodyFramePoint(const Ref<FarseerRigidbody>& body, Vector2 localPoint);

private:
    // The filter's answer for a new contact; kPass (0) without useCollisionFilter or without a filter.
    int32_t AskFilter(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact);

    static Ref<FarseerWorld> WorldOwner();
    static Ref<QuarnEngine::MonoBehaviour> Simulation();
    // Logs the hierarchy path after the layer refused the shape (it logged why).
    void ReportUnbuildableShape();
    void SubscribeFixture(bool subscribe);
    // The pre-solve handlers that settle trigger overlaps run for every touching contact at every step;
    // they are subscribed only once the fixture first holds a pending trigger contact.
    void SubscribeTriggerSolving(bool subscribe);
    void HandleCollision(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact, bool& enabled);
    void HandleAfterCollision(Ref<Fixture> own, Ref<Fixture> other, Ref<Contact> contact, ContactImpulse impulse);
    // Whether the fixture's after-collision handlers are only a collider's HandleAfterCollision, whose
    // CollisionResolved has no handler or only the relay to a rigid body on which nothing listens; it
    // names the collider's and the body's CollisionResolved as what the answer rests on.
    SCRIPT_HIDDEN static bool ResolvedReachesNobody(const System::Delegate& handlers,
                                                    GamePhysics::Fixture::IdleCheckInputs& inputs);
    void HandleSeparation(Ref<Fixture> own, Ref<Fixture> other);
    void ProcessPendingTriggers(Ref<Contact> contact);
    void ClearPendingTriggers(Ref<Contact> contact);
    SCRIPT_HIDDEN bool HoldsPending(const Fixture* other, const Contact* contact) const;
    void EnterOrStayTrigger(Ref<Fixture> other, Ref<Contact> contact);
    int32_t CurrentStep();
    SCRIPT_HIDDEN const Ref<System::Action<>>& StepHandler();

    SCRIPT_HIDDEN std::vector<int32_t> m_ActiveStamps;
    // Per pending entry: the filter turned a solid contact into a trigger, so the other side, which sees
    // a solid contact, does not defer it too.
    SCRIPT_HIDDEN std::vector<bool> m_PendingFromFilter;
    bool m_TriggerSolvingSubscribed = false;

    // The step handler, the fixture's handlers and the relays to the rigid body, made once (the relays
    // again for another body): a pooled element's collider subscribes and unsubscribes at every activation.
    Ref<System::Action<>> m_OnSimulationStep;
    Ref<CollisionEnterHandler> m_OnCollision;
    Ref<CollisionResolvedHandler> m_OnAfterCollision;
    Ref<SeparationHandler> m_OnSeparation;
    Ref<CollisionEnterHandler> m_RelayCollisionEnter;
    Ref<CollisionResolvedHandler> m_RelayCollisionResolved;
    Ref<SeparationHandler> m_RelayCollisionExit;
    Ref<CollisionEnterHandler> m_RelayTriggerEnter;
    Ref<SeparationHandler> m_RelayTriggerExit;
    SCRIPT_HIDDEN const FarseerRigidbody* m_RelayBody = nullptr; // the relays' target (they hold it)
};
} // namespace Brenvik

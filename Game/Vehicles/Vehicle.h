#pragma once
// Vehicle: the component on the root object of a vehicle that drives over the bridge. Its bodies live in
// body sets (VehicleBodySet, child objects of the vehicle); one set is active. The vehicle tells its kind,
// active set, the set's centre of mass, mass and velocity; it is destroyed once for a reason (counted as a
// loss unless it arrived), deactivated afterwards, and a level state or a disable brings it back alive on
// its home set. A vehicle without a body set with bodies is reported once when it wakes and then stays out
// of the run (disabled; its accessors answer neutral values). Its portal half (VehicleTransit.cpp) carries it
// through a portal pair with a clone of its bodies at the partner; every change of a passage happens after
// the physics step, never inside a physics callback. Main thread only.
#include "Game/LevelData/VehicleKinds.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/Vehicles/DestroyInfo.h"
#include "Game/Vehicles/VehicleBodySet.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>
#include <optional>

namespace Brenvik
{
using QuarnEngine::Vector2;
class FarseerCollider;
class FarseerRigidbody;
class Portal;
class VehicleBodySet;

using PortalCallback = System::Action<Ref<Portal>>;
using DestroyedCallback = System::Action<DestroyInfo>;

class Vehicle final : public StateListenerBehaviour
{
    SCRIPT_CLASS(Vehicle, StateListenerBehaviour)

public:
    void Ctor();

    // Engine messages and the state listener's hooks.
    void Awake() override;
    void OnEnable();
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    bool get_isDestroyed() { return isDestroyed; }
    // Stores the value and tells the change listeners, only when it changes.
    void set_isDestroyed(bool value);
    int32_t get_kind() { return kind; }
    Ref<VehicleBodySet> get_bodies() { return bodies; }
    // The pair number while a passage is requested or under way.
    SCRIPT_HIDDEN std::optional<int32_t> GetPortalPair();
    // The first body of the active set; null for a vehicle out of the run.
    Ref<FarseerRigidbody> GetMainBody();
    // Once: counted as a loss unless the reason is an arrival, Destroyed raised, the flag set, then the
    // impulse (a velocity change of the whole set) given to the main body at the cause's point.
    void Destroy(DestroyInfo info);
    // The active set (and a clone) switched off; the vehicle scheduled for destruction when asked. Not
    // named Deactivate: that would override the behaviour library's deactivation step, which disabling
    // any behaviour takes.
    void DeactivateVehicle();
    // The active set's centre of mass; the vehicle's own position for a vehicle out of the run.
    Vector2 GetCenterOfMass();
    float GetMass();
    Vector2 GetVelocity();
    void SetVelocity(Vector2 value);
    float GetAngularVelocity();
    bool HasClone();
    bool IsActiveBodies(Ref<VehicleBodySet> set);
    bool IsInPortal();
    Ref<Portal> GetPortalFor(Ref<VehicleBodySet> set);
    // Alive again on the home set, no passage under way.
    void ResetVehicle();
    // Whether the vehicle has a body set with bodies and takes part in the run.
    bool IsValid() { return valid; }

    // The portal passage (VehicleTransit.cpp). The touch handlers only request; OnSimulationStep, after
    // each physics step, starts and ends passages, keeps the clone on the active set and swaps the two
    // once the centre of mass has crossed the portal.
    void OnSimulationStep();
    void OnPortalTouched(Ref<VehicleBodySet> set, Ref<Portal> touched);
    void OnPortalUntouched(Ref<VehicleBodySet> set);
    void StartTransit();
    void EndTransit();
    void SwapToClone();
    Ref<QuarnEngine::GameObject> CreateClone(float side);
    SCRIPT_HIDDEN void ForEachBody(void (Vehicle::*step)(int32_t));
    void SyncBodyPose(int32_t index);
    void SyncBodyVelocity(int32_t index);
    void OnCloneCollisionResolved(Ref<VehicleBodySet> set, Ref<FarseerCollider> own, Ref<FarseerCollider> other,
                                  Ref<GamePhysics::Contact> contact, GamePhysics::ContactImpulse impulses);
    void ApplyImpulseFromClone(int32_t index, Vector2 impulse, Vector2 point);

    SCRIPT_EVENT(Destroyed, DestroyedCallback)
    SCRIPT_EVENT(ActiveBodiesChanged, System::Action<>)
    SCRIPT_EVENT(PortalEntered, PortalCallback)
    SCRIPT_EVENT(PortalLeft, PortalCallback)
    bool indestructible = false;
    // Excluded vehicles press no switch.
    bool excluded = false;
    // Of the level objects that act on entities: 1 keeps launch pads from throwing it.
    int32_t state = 0;
    bool scheduleDestroyOnDeactivate = false;
    bool isDestroyed = false;
    bool mirrored = false;
    int32_t kind = VehicleKinds::kPlayer;
    Ref<VehicleBodySet> bodies;
    Ref<VehicleBodySet> clone;
    Ref<Portal> portal;
    int32_t portalPair = 0;
    bool entering = false;
    bool leaving = false;
    Ref<VehicleBodySet> homeBodies;
    Ref<System::Collections::Generic::List<VehicleBodySet>> bodySets;
    Ref<System::Action<>> pendingImpulses;
    bool bodySetsCollected = false;
    bool valid = true;

private:
    SCRIPT_HIDDEN void CollectBodySets();
    SCRIPT_HIDDEN void SubscribePortalHandlers(Ref<VehicleBodySet> set, bool subscribe);
    SCRIPT_HIDDEN void SubscribeCloneCollisions(bool subscribe);
    // Registers the vehicle with the passage's portal and its partner, or takes it off both.
    SCRIPT_HIDDEN void RegisterWithPortals(bool add);

    Ref<System::Action<>> m_OnSimulationStep;
    Ref<System::Action<Ref<VehicleBodySet>, Ref<Portal>>> m_OnPortalTouched;
    Ref<System::Action<Ref<VehicleBodySet>>> m_OnPortalUntouched;
    Ref<BodyCollisionCallback> m_OnCloneCollision;
};
} // namespace Brenvik

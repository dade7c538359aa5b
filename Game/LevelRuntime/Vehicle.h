#pragma once
// Vehicle: the component on the root object of a vehicle that drives over the bridge. Its bodies live in
// body sets (VehicleBodySet, child objects of the vehicle); one set is active. The vehicle tells its kind,
// active set, the set's centre of mass, mass and velocity; it is destroyed once for a reason (counted as a
// loss unless it arrived), deactivated afterwards, and a level state or a disable brings it back alive on
// its home set. A vehicle without a body set with bodies is reported once when it wakes and then stays out
// of the run (disabled; its accessors answer neutral values). No vehicle passes through a portal: the
// vehicle only counts the portal touches of its active set. Main thread only.
#include "Game/LevelData/VehicleKinds.h"
#include "Game/LevelRuntime/DestroyInfo.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Vector2.h"

#include <cstdint>
#include <optional>

namespace Brenvik
{
using QuarnEngine::Vector2;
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
    void OnStateEvent1(int32_t previous, int32_t state) override;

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

    // Transit hooks: empty, as no vehicle passes through a portal.
    void OnSimulationStep() {}
    void EndTransit();
    void OnPortalTouched(Ref<VehicleBodySet> set, Ref<Portal> touched);
    void OnPortalUntouched(Ref<VehicleBodySet> set);

    SCRIPT_EVENT(Destroyed, DestroyedCallback)
    SCRIPT_EVENT(ActiveBodiesChanged, System::Action<>)
    SCRIPT_EVENT(PortalEntered, PortalCallback)
    SCRIPT_EVENT(PortalLeft, PortalCallback)
    bool indestructible = false;
    // Excluded vehicles press no switch.
    bool excluded = false;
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
    // Portal touches of the active set handled.
    int32_t portalTouches = 0;
    bool valid = true;

private:
    SCRIPT_HIDDEN void CollectBodySets();
    SCRIPT_HIDDEN void SubscribePortalHandlers(Ref<VehicleBodySet> set, bool subscribe);

    Ref<System::Action<>> m_OnSimulationStep;
    Ref<System::Action<Ref<VehicleBodySet>, Ref<Portal>>> m_OnPortalTouched;
    Ref<System::Action<Ref<VehicleBodySet>>> m_OnPortalUntouched;
};
} // namespace Brenvik

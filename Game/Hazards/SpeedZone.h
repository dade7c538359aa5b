#pragma once
// SpeedZone: multiplies the two driving parameters of each vehicle that touches it while the vehicle is in
// any zone, with a loop sound meanwhile. Every touching fixture of a vehicle is counted, so a vehicle enters
// with its first fixture and leaves with its last; its parameters are multiplied when its zone count goes
// from 0 to 1 (by the factors of that zone) and divided when it goes back to 0 (by the factors of the zone
// it leaves last). Membership ends with each main state; the parameters stay as they are then. Contacts
// without a zone marker are ignored. Runs inside the physics step. Main thread.
#include "Game/Hazards/SpeedZoneVisitor.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/DrivingVehicle.h"

#include <cstdint>

namespace Brenvik
{
class SpeedZone final : public StateListenerBehaviour
{
    SCRIPT_CLASS(SpeedZone, StateListenerBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kLoopSound = "speed_zone_loop";

    void Ctor();

    Ref<System::Object> OnInitialize() override;
    void OnDestroy();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnContactBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    void OnContactEnd(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    // The physics layer's handlers: a solid zone reports collisions, a trigger zone overlaps.
    void OnCollisionBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& enabled);

    float speedFactor = 2.0f;
    Vector2 forceFactor{2.0f, 2.0f};
    Ref<FarseerRigidbody> body;
    Ref<System::Collections::Generic::List<SpeedZoneVisitor>> inside;

private:
    SCRIPT_HIDDEN Ref<System::Collections::IEnumerator> Initialize();
    SCRIPT_HIDDEN void Listen(bool listen);

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnBegin;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> m_OnEnd;
};
} // namespace Brenvik

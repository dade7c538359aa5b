#pragma once
// Water: a trigger area of the level in which bodies float. A rigid body entering it splashes (a sound at
// the contact point) and is listed once, however many of its fixtures enter; after every simulation step
// each listed body that sinks faster than dampingSpeed loses the damping share of its velocity and every
// one gets an upward force of buoyancy times its BuoyancyMultiplier. Vehicles of kind 1 do not float. The
// body leaves the list at the exit of the fixture whose entry listed it. The subscriptions are made once, in
// Awake: a water area that was disabled stays without effect until its object is made again. Main thread
// only, inside the simulation step.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "StandIns/GamePhysics2D/Contact.h"
#include "StandIns/GamePhysics2D/Fixture.h"

#include <cstdint>

namespace Brenvik
{
class FarseerRigidbody;

class Water final : public StateListenerBehaviour
{
    SCRIPT_CLASS(Water, StateListenerBehaviour)

public:
    // The vehicle kind that passes through water without floating.
    static constexpr int32_t kSinkingVehicleKind = 1;
    // The audio item of a body entering the water.
    SCRIPT_HIDDEN static constexpr const char* kSplashSound = "water_splash";

    void Ctor();

    // Watches its own body's trigger and the stepper's fifth after-step event (a missing body or stepper
    // raises NullReferenceException).
    void Awake() override;
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    void OnTriggerEntered(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& accept);
    void OnTriggerExited(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    // After every physics step: drops bodies that are gone, damps fast sinking ones and lifts them all.
    void OnSimulationStep();

    float damping = 0.2f;
    float dampingSpeed = 3.0f;
    float buoyancy = 3.0f;
    Ref<FarseerRigidbody> body;
    Ref<System::Collections::Generic::HashSet<int32_t>> fixtureIds;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> floatingBodies;

private:
    SCRIPT_HIDDEN void Forget();

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnTriggerEntered;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> m_OnTriggerExited;
    Ref<System::Action<>> m_OnSimulationStep;
};
} // namespace Brenvik

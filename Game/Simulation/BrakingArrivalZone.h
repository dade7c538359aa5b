#pragma once
// Simulation.BrakingArrivalZone: the braking zone on a level body. After every simulation step (the stepper's
// fifth phase) it brakes each driving vehicle body touching it by brakeFactor of its velocity (twice that
// while it moves down) until its speed is below arrivalSpeed, then tells the vehicle it arrived, after
// every step while it still touches. A vehicle touching with several fixtures is tracked once; an object
// with a NonVehicleTarget that is not excluded is marked reached. Entering a main level state (running,
// building, finished, stopped) forgets everything tracked. The subscriptions are made in Awake only: once disabled, the zone
// receives no contact and no step again. Main thread.
#include "Game/LevelState/StateListenerBehaviour.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace GamePhysics
{
class Contact;
class Fixture;
}

namespace Brenvik
{
class FarseerRigidbody;
}

namespace Brenvik::Simulation
{
using ScriptRuntime::Ref;

class BrakingArrivalZone final : public StateListenerBehaviour
{
    SCRIPT_CLASS(BrakingArrivalZone, StateListenerBehaviour)

public:
    void Ctor();
    void Awake() override;
    void OnDisable();
    void OnStateEvent1(LevelState previous, LevelState state) override;

    void OnContactStarted(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                          Ref<GamePhysics::Contact> contact, bool& enabled);
    void OnContactEnded(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    void OnAfterStep();
    void ReportArrival(Ref<QuarnEngine::GameObject> gameObject);

    float brakeFactor = 0.075f;
    float arrivalSpeed = 3.0f;
    Ref<FarseerRigidbody> body;
    Ref<System::Collections::Generic::HashSet<int32_t>> contactIds;
    Ref<System::Collections::Generic::List<FarseerRigidbody>> trackedBodies;
    int32_t arrivedCount = 0;

private:
    SCRIPT_HIDDEN void Forget();

    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnContactStarted;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> m_OnContactEnded;
    Ref<System::Action<>> m_OnAfterStep;
};
} // namespace Brenvik::Simulation

#pragma once
// Throws an entity that touches it. The first contact of an entity (not in state 1) marks the pad launched
// and leaves the launch for the next simulation step; further contacts pass through the pad until that
// contact ends or a main state begins. A launch stops every body of the entity, lifts them onto the pad
// (keeping their arrangement) when keepFormation is set, and gives each the launch velocity along the
// pad's up axis turned by launchAngle. A contact with a fixture no game collider owns is ignored (logged
// once).
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Animation/Animator.h"

#include <cstdint>

namespace Brenvik
{
class LaunchPad final : public StateListenerBehaviour
{
    SCRIPT_CLASS(LaunchPad, StateListenerBehaviour)

public:
    static constexpr int32_t kNoLaunchState = 1;
    SCRIPT_HIDDEN static constexpr const char* kLaunchSound = "launch_pad";

    void Ctor();

    void Awake() override;
    void OnDestroy();
    void OnStateEvent1(LevelState previous, LevelState state) override;
    void OnContactBegin(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other,
                        Ref<GamePhysics::Contact> contact, bool& enabled);
    void OnContactEnd(Ref<GamePhysics::Fixture> own, Ref<GamePhysics::Fixture> other);
    void RunPendingLaunch();
    void Launch(Ref<Vehicle> entity);
    Vector2 GetLaunchDirection();

    float launchAngle = 0.0f;
    float launchSpeed = 0.0f;
    float liftHeight = 1.5f;
    bool launched = false;
    Ref<FarseerRigidbody> body;
    // The entity whose launch waits for the next simulation step.
    Ref<Vehicle> pendingLaunch;
    bool keepFormation = false;
    Ref<QuarnEngine::Animator> animator;
    Ref<System::String> launchTrigger;
    Ref<System::Collections::Generic::List<Vector2>> formationOffsets;

private:
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>, Ref<GamePhysics::Contact>, bool&>>
        m_OnContactBegin;
    Ref<System::Action<Ref<GamePhysics::Fixture>, Ref<GamePhysics::Fixture>>> m_OnContactEnd;
    Ref<System::Action<>> m_RunPendingLaunch;
    bool m_ForeignLogged = false;
};
} // namespace Brenvik

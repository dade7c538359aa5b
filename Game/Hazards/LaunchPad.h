#pragma once
// LaunchPad and the flight path it would give. Main thread.
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Animation/Animator.h"

#include <cstdint>

namespace Brenvik
{
// Throws an entity that touches it. The first contact of an entity (not in state 1) marks the pad launched
// and leaves the launch for the next simulation step; further contacts pass through the pad until that
// contact ends or a main state begins. A launch stops every body of the entity, lifts them onto the pad
// (keeping their arrangement) when keepFormation is set, and gives each the launch velocity along the
// pad's up axis turned by launchAngle. A contact with a fixture no game collider owns is ignored (logged
// once).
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

// A point of the flight path: its position in the pad's space and the path length up to it.
struct TrajectoryPoint
{
    SCRIPT_STRUCT(TrajectoryPoint)
    Vector2 position;
    float length;
};

// The flight path such a launch would follow, in the pad's space, for the pad's path object: points of the
// fixed time step under the physics gravity up to maxLength of path, thinned to every keepEvery-th interior
// point, handed to the PolylinePath on the same object. While enabled it listens to the snap anchor of the
// pad's editor object, so that the path is redrawn when the pad is moved in the editing state.
class LaunchTrajectory final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(LaunchTrajectory, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();

    void OnEnable();
    void OnDisable();

    Ref<System::Collections::Generic::List<TrajectoryPoint>> GetPoints();
    bool IsClosed() { return false; }
    // The path's points into the PolylinePath of the same object (logged when there is none).
    void Refresh();
    // In the editing state the path follows the pad.
    void OnPadMoved();
    // Keeps the first and the last point and every keepEvery-th of the others after keepEvery dropped.
    static void ThinOut(Ref<System::Collections::Generic::List<TrajectoryPoint>> points, int32_t keepEvery);

    float maxLength = 75.0f;
    int32_t keepEvery = 5;
    Ref<LaunchPad> launchPad;
    // The pad's editable part (on this object or above it); none where the pad only stands in a level.
    Ref<IEditableObject> padObject;

private:
    // The object subscribed to, kept so that a replaced one is still left.
    Ref<IEditableObject> m_MovedSource;
    Ref<System::Action<>> m_OnPadMoved;
};
} // namespace Brenvik

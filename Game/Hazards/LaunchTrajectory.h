#pragma once
// The flight path such a launch would follow, in the pad's space, for the pad's path object: points of the
// fixed time step under the physics gravity up to maxLength of path, thinned to every keepEvery-th interior
// point, handed to the PolylinePath on the same object. While enabled it listens to the snap anchor of the
// pad's editor object, so that the path is redrawn when the pad is moved in the editing state.
#include "Game/Hazards/LaunchPad.h"
#include "Game/LevelData/IEditableObject.h"
#include "Game/LevelState/StateListenerBehaviour.h"
#include "Game/PhysicsComponents/FarseerRigidbody.h"
#include "Game/Vehicles/Vehicle.h"
#include "ScriptAPI/Animation/Animator.h"

#include <cstdint>

namespace Brenvik
{
// A point of the flight path: its position in the pad's space and the path length up to it.
struct TrajectoryPoint
{
    SCRIPT_STRUCT(TrajectoryPoint)
    Vector2 position;
    float length;
};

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

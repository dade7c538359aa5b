#pragma once
// The engine's 2D physics as its benchmarks start it, after the object model: settings with the
// gravity in slot 14, a time manager with the fixed step, and the module with its manager and default
// scene. Kept for the whole process.
#include "Modules/Physics2D/Physics2DModule.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>

inline Physics2DSettings& StartPhysics2DForBench(float gravityY, float step)
{
    Physics2DSettings* settings = Object::Produce<Physics2DSettings>();
    settings->Reset();
    settings->SetGravity(Vector2f(0.0f, gravityY));
    SetManagerInContext(kPhysics2DSettingsSlot, settings);
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    time->SetFixedDeltaTime(step);
    SetManagerInContext(kTimeManagerSlot, time);
    StartPhysics2DModule();
    InitializePhysics2DManager();
    return *settings;
}

// A peer's write of one body's pose into its transform, as the manager's write-back makes it: the
// body's position with the transform's own z, its angle as a turn about z. Gives the pose written.
struct BodyPose2D
{
    Vector3f position;
    Quaternionf rotation;
};
inline BodyPose2D WriteBodyPose(Transform& transform, float x, float y, float angle)
{
    Vector3f position;
    Quaternionf rotation;
    transform.GetPositionAndRotation(position, rotation);
    const float half = angle * 0.5f;
    const BodyPose2D written{Vector3f(x, y, position.z), Quaternionf(0.0f, 0.0f, std::sin(half), std::cos(half))};
    transform.SetPositionAndRotation(written.position, written.rotation);
    return written;
}

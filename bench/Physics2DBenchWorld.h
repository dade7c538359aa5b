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

#pragma once
// The 2D physics module: its settings, materials and rigid bodies (Public/), the 2D physics manager
// with its scenes (PhysicsManager2D.h), and the natives its script image calls (ScriptBindings/). Its
// start makes the manager, publishes it as the module interface (Runtime/BaseClasses/IPhysics2D.h)
// and installs the manager's calls in the settings' hooks (Public/Physics2DManagerHooks.h), which
// then initialise it with the settings' class; its stop undoes that. A module-local loaded flag
// makes a repeated start or stop do nothing. Main thread, start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Physics2D();

// The registry's two callbacks (tests call them to start and stop the module themselves).
void StartPhysics2DModule();
void StopPhysics2DModule();

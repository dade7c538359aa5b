#pragma once
// The 3D physics module: the physics manager with the kit's start-up and shutdown and the project's
// settings (Public/PhysicsManager.h), physic materials (Public/PhysicMaterial.h), physics scenes
// (PhysicsScene.h) and the kit adapters (PhysXContext.h), over the kit stand-in (StandIns/PhysicsKit).
// The kit starts with the manager's class initialiser, not with the module; the module's start and stop
// only keep its loaded flag. Main thread, start-up and shutdown.

// Adds the module to the module registry and enters its runtime statics into the init/clean-up
// registry; called by the generated module list.
void RegisterModule_Physics();

// The registry's two callbacks; a repeated start or stop does nothing.
void StartPhysicsModule();
void StopPhysicsModule();
bool IsPhysicsModuleLoaded();

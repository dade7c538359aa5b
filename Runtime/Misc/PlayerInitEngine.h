#pragma once
// The player's engine start-up and shut-down without graphics, main thread only. The order is
// fixed (Runtime/Misc/EngineStartup.h): PlayerStaticInit, PlayerInitEngineNoGraphics ... then
// PlayerCleanupEngineNoGraphics, PlayerStaticCleanup.

// Enters every runtime static and start-up step of the engine into the init/clean-up registry.
// An explicit list: self-registering statics would be dropped by a static-library link.
void RegisterRuntimeStatics();

// Registers and numbers the classes and messages, runs the class initialise callbacks, starts the
// job system, the engine modules and the asynchronous reads, makes the data folder the file
// system's current directory and mounts its "data.quarn3d" archive when there is one. Logs "engine
// initialization failed" and returns false when a step fails.
bool PlayerInitEngineNoGraphics(const char* dataFolder);

// Stops what PlayerInitEngineNoGraphics started, in reverse order.
void PlayerCleanupEngineNoGraphics();

// The awake-order table and the persistent manager (files are read through the asynchronous reads,
// so it starts after them and is destroyed before them).
void PlayerInitPersistentManager();
void PlayerCleanupPersistentManager();

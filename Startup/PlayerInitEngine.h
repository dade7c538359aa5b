#pragma once
// The player's engine start-up and shut-down without graphics, main thread only. The order is
// fixed (Startup/EngineStartup.h): PlayerStaticInit, PlayerInitEngineNoGraphics ... then
// PlayerCleanupEngineNoGraphics, PlayerStaticCleanup.

// Enters every runtime static and start-up step of the engine into the init/clean-up registry.
// An explicit list: self-registering statics would be dropped by a static-library link.
void RegisterRuntimeStatics();

// Registers and numbers the classes and messages, runs the class initialise callbacks, starts the
// job system, the engine modules and the asynchronous reads, makes the data folder the file
// system's current directory and mounts its "data.quarn3d" archive when there is one, then tells the
// initialManagersLoaded listeners. False when a step fails: "No GlobalGameManagers file was found
// at <data folder>, quitting player!" without the first data file, else "PlayerInitEngineNoGraphics:
// InitializeEngine failed" after the failing step's own message. The application folder holds the
// built-in resources.
bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder);

// Stops what PlayerInitEngineNoGraphics started, in reverse order.
void PlayerCleanupEngineNoGraphics();

// The player's graphics stage, once the graphics device exists: the engine's graphics start-up, the
// managed debugger's chance to attach, then the globalGameManagersLoaded listeners. False (after
// printing why) when it failed.
bool PlayerInitEngineGraphics();

// The awake-order table and the persistent manager (files are read through the asynchronous reads,
// so it starts after them and is destroyed before them).
void PlayerInitPersistentManager();
// The persistent manager finds "library/quarn default resources" in the application folder's
// "Data/quarn default resources", and the lower-cased "Resources/quarn_builtin_extra" under its own name.
void RegisterBuiltinResourcePaths(const char* applicationFolder);
void PlayerCleanupPersistentManager();

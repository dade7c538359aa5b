#pragma once
// Earliest runtime start-up and latest shut-down of the player, on the main thread.
#include "Startup/EngineStartup.h"

// The start-up table's Static stage (Startup/EngineStartup.h): installs the engine's log sink,
// records the calling thread as the main thread and activates the memory manager (creating the
// allocators and the main thread's temporary stack), then the runtime statics.
void PlayerStaticInit(const StartupOptions& options = {});

// Cleans up every step the table ran: the engine's stages, then the runtime statics; reports leaked
// job memory, then destroys the allocators; the
// manager returns to its bootstrap state. Never call it in a process that still allocates
// afterwards through engine containers.
void PlayerStaticCleanup();

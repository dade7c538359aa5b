#pragma once
// Loading the game managers from the first data files into the manager table: the start-up managers from
// "globalgamemanagers" (player, input, build, graphics and quality settings, the runtime-initialise manager), then,
// once graphics run, the other global managers and the assets of "globalgamemanagers.assets" behind its preload data.
// The manager stored for slot n is the object with local file ID n + 1.
//
// Failures come back as text (empty on success) for the player to print before it stops.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class Object;

// The object stored for the slot (local file ID slot + 1), loaded when needed; null when the file
// has no such object.
Object* FindGameManagerInFile(const char* path, int32_t slot);

// Slots 0, 1, 10, 6, 11 and 16 in this order. The first whose object is missing or not of the
// slot's class stops the load: "Failed to load <class> (internal index #<slot>)..."; that slot is
// left empty, and so are the slots after it.
core::string LoadStartupGameManagers(const char* path);

// Every global slot of slotMask whose class exists in this build takes the file's object (unchecked);
// then the preload data (local file ID 1 of assetsPath) has its assets loaded, then the whole file.
// "PreloadData is missing. It should always be there." when the first object is not preload data.
core::string LoadGameManagerAssets(const char* path, const char* assetsPath, uint32_t slotMask);

// Shutdown: destroys the managers of slots 23 down to 1 (each leaves its slot; the delayed-call
// manager runs its pending destroys first). Slot 0, the player settings, stays for the last
// clean-up steps.
void DestroyGameManagers();

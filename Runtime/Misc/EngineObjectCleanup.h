#pragma once
// The teardown of every engine object at shutdown, in passes: the scene's root game objects through the script-facing
// destroy (which takes their children along), then every object that is no manager, then the managers from the last
// slot of the manager table down to slot 1, and last the rest (the player settings in slot 0 among them). Listeners
// hear when it starts, when the scene objects are gone and when it has finished.
//
// Threads: main thread; no other thread may create or load objects meanwhile. The registry lock is not held across the
// passes: a persistent object's destruction takes the persistent manager's lock, which comes before it
// (ObjectRegistry.h).

void CleanupAllObjects();

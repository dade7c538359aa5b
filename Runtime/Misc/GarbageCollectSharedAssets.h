#pragma once
// The collection of unused shared assets that unloading unused assets runs on the main thread.
// So far it only gives the registered root markers their turn: no asset is found unused and
// nothing is destroyed until the collector (marking from the roots, deletion batches) exists.
//
// Threads: main thread.

// firstFlag and nonPersistentObjectsAreRoots as every caller passes them: (true, false).
void GarbageCollectSharedAssets(bool firstFlag, bool nonPersistentObjectsAreRoots);

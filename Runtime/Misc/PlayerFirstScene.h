#pragma once
// The player's first scene: an empty active scene, the firstSceneLoading listeners, then the build's
// first scene ("level0" with "sharedassets0.assets") loaded as the first scene, blocking or through
// the preload manager. Also the player loop's preloading step and the preload manager's part of
// the player's quit and clean-up.
//
// Threads: main thread.
class AsyncOperation;

// The load operation (with the caller's reference) when asynchronous, else null once loaded.
AsyncOperation* PlayerStartFirstScene(bool asynchronous);
AsyncOperation* PlayerLoadFirstScene(bool asynchronous);

// Installs the preload manager's per-frame update into the player loop's "UpdatePreloading" step.
void InstallPlayerPreloading();
// The player quits: scenes still loading are dropped and the loading thread is stopped.
void StopPlayerPreloading();
// The final clean-up: the preload manager is destroyed.
void ReleasePlayerPreloading();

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

// The first scene behind the splash screen: started asynchronously with its activation held, so
// that it loads while the splash screen shows; null when nothing could be started.
AsyncOperation* PlayerStartFirstSceneBehindSplash();
// One frame of the splash: the preload manager's update, with the activation allowed once the splash
// screen is done. True once the scene completed; the operation is then released and set to null.
bool PlayerPollFirstSceneBehindSplash(AsyncOperation*& operation, bool splashScreenDone);

// Installs the preload manager's per-frame update into the player loop's "UpdatePreloading" step.
void InstallPlayerPreloading();
// The player quits: scenes still loading are dropped and the loading thread is stopped.
void StopPlayerPreloading();
// The final clean-up: the preload manager is destroyed.
void ReleasePlayerPreloading();

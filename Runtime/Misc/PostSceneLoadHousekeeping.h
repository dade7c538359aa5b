#pragma once
// The engine-wide updates after a single or first-scene load integrated its objects: the
// sceneLoadFinished listeners, once-only log entries made reportable again, a full collection of the
// script heap (the old scene's script objects are garbage now) and the delayed calls due after a
// scene load.
//
// Threads: main thread.
void PostSceneLoadHousekeeping();

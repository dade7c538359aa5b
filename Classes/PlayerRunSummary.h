#pragma once
// The one-line summary a run of a fixed number of frames ends with: the frames run, the objects of
// the loaded scenes (game objects and components, script components among them), the errors logged
// since the first scene began to load (a damaged scene file shows here), then what each script
// component says of its run: a script class may answer `RunSummary()` with a string, and each
// answer follows its game object's name.
//
//   Run summary: 120 frames, 15 objects (6 game objects, 9 components, 3 of them scripts), 0 errors;
//   Bridge: mover moved 3 objects in 120 steps, ...; Touch Input: ...
//
// Threads: main thread (the error count is also fed from the log's other threads).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Starts counting logged errors (errors, asserts and exceptions). Once the engine's statics exist.
void StartRunSummaryErrorCount();
void StopRunSummaryErrorCount();
int64_t GetRunSummaryErrorCount();

// The summary line (without its line end), while the player's objects are alive.
core::string MakeRunSummary(int64_t framesRun);

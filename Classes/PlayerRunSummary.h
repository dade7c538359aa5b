#pragma once
// The one-line summary a run of a fixed number of frames ends with: the frames run, the objects of
// the loaded scenes (game objects and components, script components among them), the errors logged
// since the first scene began to load (a damaged scene file shows here), then what each script
// component answering SampleGame::IRunSummary says of its run, after its game object's name. The
// graphics threading mode follows the errors (runs in different modes differ only there). Threads: main
// thread (the error count is also fed from the log's other threads).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Starts counting logged errors (errors, asserts and exceptions). Once the engine's statics exist.
void StartRunSummaryErrorCount();
void StopRunSummaryErrorCount();
int64_t GetRunSummaryErrorCount();

// The summary line (without its line end), while the player's objects are alive:
//   Run summary: 1611 frames, 422 objects (102 game objects, ...), 0 errors, graphics threading mode 1;
//   Run Driver: arrivals=4 ...
core::string MakeRunSummary(int64_t framesRun);
// In a threaded graphics mode the threaded device's count, by family, of the calls it handed over to
// the main thread (the families it records read 0): "Graphics device client hand-overs: render state
// 0, ..."; empty when the graphics device is no threaded client.
core::string MakeGraphicsHandOverLine();
// The line a run of fixed frames (or a build script's) ends with when its data did not load or its saves
// were not written (Runtime/Utilities/RunFaults.h), the run then ending with status 1:
//   Run failed: the data did not load (3 reports, the first for '.../Data/level1')
// Empty when neither happened: the errors the summary counts alone do not end a run.
core::string MakeRunFaultLine();

#pragma once
// The canvas module: natives of its script classes ("QuarnEngine.UIModule.dll"): the canvas renderer's
// vertex streams, the rectangle hit test and the UI profiler's samples and markers. It has no canvas,
// canvas renderer or canvas group component.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_UI();
// Set by the module's initialise, cleared by its clean-up.
bool IsModuleLoaded_UI();

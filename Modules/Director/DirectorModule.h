#pragma once
// The director module: the PlayableDirector component (class ID 320) that plays a playable asset in a
// graph of its own, the module's script class table (generated) through which it raises the script
// director's played and stopped events, and the natives of "QuarnEngine.DirectorModule.dll". Its
// registration keeps a loaded flag, so a repeated start or stop does nothing. Main thread.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Director();
// Whether its initialisation ran (and its clean-up has not).
bool IsModuleLoaded_Director();

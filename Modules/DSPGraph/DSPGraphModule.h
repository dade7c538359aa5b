#pragma once
// The DSP graph module: graphs of script audio jobs and the audio output's hooks (Public/). Its
// initialisation makes the engine's output hook manager, which clears every graph at the engine's
// teardown events; its clean-up destroys the graph factory (a graph still alive is destroyed and
// reported) and then the hook manager. While loaded it is the registered IDSPGraph, through which the
// script natives free audio-kernel memory. A loaded flag makes a repeated start or stop do nothing.
// Main thread.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_DSPGraph();
// Whether its initialisation ran (and its clean-up has not).
bool IsModuleLoaded_DSPGraph();

#pragma once
// The animation module: the animator component (Public/Animator.h) and the natives
// its script image calls (ScriptBindings/). Initialisation and clean-up only keep the module's loaded
// flag, so a repeated entry does nothing. Main thread, start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Animation();

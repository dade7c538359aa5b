#pragma once
// The animation module: so far the least of the animator component (Public/Animator.h) and the natives
// its script image calls (ScriptBindings/). It has no start-up or clean-up work yet. Main thread,
// start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Animation();

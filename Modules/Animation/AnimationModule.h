#pragma once
// The animation module: the animator component with its controllers and clips (Public/), the list of
// enabled animators (AnimatorManager.h), their batch update at the director's animation stages
// (AnimatorUpdate.h), the legacy animation manager (AnimationManager.h), the state-machine behaviour
// messages and the natives its script image calls (ScriptBindings/). Initialisation starts the
// managers, installs the batch steps, registers the state messages with the script method cache and
// publishes the module's services: the renderers' skin-matrix hook, the IAnimation interface and the
// script-cache callback marking state-machine behaviours and classes shared between animators;
// clean-up undoes it. A repeated entry does nothing. Main thread, start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Animation();
// Whether its initialisation ran (and its clean-up has not).
bool IsModuleLoaded_Animation();

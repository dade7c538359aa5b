#pragma once
// The 2D physics module: its settings and materials (Public/) and the natives its script image calls
// (ScriptBindings/). Initialisation and clean-up only keep the module's loaded flag, so a repeated
// entry does nothing; the 2D physics manager is reached through the settings' class hooks. Main
// thread, start-up and shutdown.

// Adds the module to the module registry; called by the generated module list.
void RegisterModule_Physics2D();

#pragma once
// The input module's process-wide objects: the GUI event queue and the joystick name registry,
// created at start-up (or on first use) and destroyed at shutdown by the init/clean-up registry.

// Enters both into the init/clean-up registry; called by RegisterRuntimeStatics. A second call
// does nothing.
void RegisterInputStatics();
